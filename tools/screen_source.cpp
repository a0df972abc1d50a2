/*
 * Turns the text description of a screen into a ScreenSource: its slot, description, field
 * positions and the character and attribute of each picture cell. parse_screen_source hands the
 * text to a Parser, which cuts it into lines and walks them once, sending settings to setting and
 * the two 24-line blocks to read_picture and read_colours. The legend gathered from the settings
 * translates the colour block's keys. The first error stops the walk and leaves its line number
 * and reason in the error string.
 */
#include "tools/screen_source.h"

#include <cstring>
#include <vector>

#include "pc/cp437.h"
#include "pc/pc.h"

namespace vxcontent {

// Returns a view into the same characters, so the text behind it must outlive the result. A
// newline is not stripped.
std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

namespace {

constexpr int kColumns = pc::kColumns;
constexpr int kRows = vx::kPictureCells / kColumns;  // the picture's 24 rows
// With 80 columns, 8 cells make 72 the last column where a field may start.
constexpr int kFieldCells = 8;

// Views into the caller's text, which must stay alive while they are used. A final newline adds no
// empty line, and a last line without one still counts: "a\r\nb" and "a\nb\n" both give two lines.
struct Lines {
  std::vector<std::string_view> text;
  explicit Lines(std::string_view all) {
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find('\n', start);
      if (end == std::string_view::npos) end = all.size();
      std::string_view line = all.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      text.push_back(line);
      start = end + 1;
    }
  }
};

// Two hex digits: an attribute.
int parse_attribute(std::string_view s) {
  // "1F" gives 1 * 16 + 15 = 31; any other length or a non-hex character gives -1.
  if (s.size() != 2) return -1;
  int high = hex_digit(s[0]), low = hex_digit(s[1]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

bool parse_int(std::string_view s, int& value) {
  // Four digits cap the value at 9999, so the sum cannot overflow; an empty word or a sign is
  // refused.
  if (s.empty() || s.size() > 4) return false;
  value = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Splits at blanks into at most `max` words; false when there are more.
bool words(std::string_view s, std::vector<std::string_view>& out, size_t max) {
  out.clear();
  s = trim(s);
  while (!s.empty()) {
    size_t end = s.find_first_of(" \t");
    out.push_back(s.substr(0, end));
    // Stops at the first word too many. Fewer than max still counts as success, so callers check
    // the exact number themselves.
    if (out.size() > max) return false;
    if (end == std::string_view::npos) break;
    s = trim(s.substr(end));
  }
  return true;
}

// The legend and the seen flags are set up only on construction, so a parser serves for one run.
class Parser {
 public:
  Parser(std::string_view text, ScreenSource& out, std::string& error)
      : lines_(text), out_(out), error_(error) {
    // Marks a key as undefined; 0 would not do, as it is a valid attribute.
    for (int& a : legend_) a = -1;
  }

  bool run() {
    out_ = ScreenSource{};
    // Gives the record its starting values; a time or date that no setting names keeps them. Since
    // out_ is filled as lines are read, a failed run leaves it partly filled.
    vx::new_screen_record(out_.record);
    size_t i = 0;
    bool picture = false, colours = false;
    for (; i < lines_.text.size(); ++i) {
      std::string_view line = trim(lines_.text[i]);
      // Applies only between blocks: inside a picture or colour block a line starting with `#` is
      // content.
      if (line.empty() || line.front() == '#') continue;
      // Only the first colon separates, so a description may contain colons.
      size_t colon = line.find(':');
      if (colon == std::string_view::npos) return fail(i, "expected \"name: value\"");
      std::string_view name = trim(line.substr(0, colon));
      std::string_view value = trim(line.substr(colon + 1));
      if (name == "picture" || name == "colours") {
        if (!value.empty()) return fail(i, "the block starts on the next line");
        bool& seen = name == "picture" ? picture : colours;
        if (seen) return fail(i, "block given twice");
        seen = true;
        // The last block line has index i + 24, which must exist: a heading at index 10 needs at
        // least 35 lines.
        if (i + kRows >= lines_.text.size()) return fail(i, "the block needs 24 lines");
        bool ok = name == "picture" ? read_picture(i + 1) : read_colours(i + 1);
        if (!ok) return false;
        // Moves to the block's last line; the loop's own step then goes past it.
        i += kRows;
        continue;
      }
      if (picture || colours) {
        // Settings come first, so the legend is complete before the colours.
        return fail(i, "settings must come before the picture and colours");
      }
      if (!setting(i, name, value)) return false;
    }
    if (!seen_screen_) return fail(lines_.text.size(), "no \"screen:\" line");
    if (!picture) return fail(lines_.text.size(), "no picture block");
    if (!colours) return fail(lines_.text.size(), "no colours block");
    // Checked at the end because the description may come before the screen line.
    if (out_.slot == 0 && seen_description_) {
      return fail(lines_.text.size(), "the default screen has no description");
    }
    return true;
  }

 private:
  // Takes an index from 0 and reports it from 1. The result is false so that callers can return it
  // directly.
  bool fail(size_t line, const char* what) {
    error_ = "line " + std::to_string(line + 1) + ": " + what;
    return false;
  }

  bool setting(size_t i, std::string_view name, std::string_view value) {
    if (name == "screen") {
      if (seen_screen_) return fail(i, "screen given twice");
      seen_screen_ = true;
      if (value == "default") {
        out_.slot = 0;
      } else if (value.size() == 1 && value[0] >= 'A' && value[0] <= 'Z') {
        out_.slot = value[0];
      } else {
        return fail(i, "screen is a letter A-Z or \"default\"");
      }
      return true;
    }
    if (name == "description") {
      if (seen_description_) return fail(i, "description given twice");
      seen_description_ = true;
      // A short description stays padded with blanks to its full size, with no NUL behind it.
      std::memset(out_.description, ' ', sizeof out_.description);
      size_t at = 0;
      int n = 0;
      while (at < value.size()) {
        // Steps by UTF-8 character, so the limit of 25 counts characters and not bytes.
        int c = next_cp437(value, &at);
        if (c < 0) return fail(i, "a character code page 437 does not have");
        if (n == vx::kDescriptionSize) return fail(i, "description longer than 25 characters");
        out_.description[n++] = static_cast<char>(c);
      }
      return true;
    }
    if (name == "time" || name == "date") {
      bool& seen = name == "time" ? seen_time_ : seen_date_;
      if (seen) return fail(i, "field given twice");
      seen = true;
      // References let time and date share the code below.
      int16_t& pos = name == "time" ? out_.record.header.time_pos : out_.record.header.date_pos;
      uint16_t& attr = name == "time" ? out_.record.header.time_attr : out_.record.header.date_attr;
      if (value == "none") {
        pos = -1;
        attr = 7;
        return true;
      }
      std::vector<std::string_view> w;
      int row = 0, column = 0;
      if (!words(value, w, 3) || w.size() != 3 || !parse_int(w[0], row) ||
          !parse_int(w[1], column)) {
        return fail(i, "a field is \"row column attribute\" or \"none\"");
      }
      int a = parse_attribute(w[2]);
      if (a < 0) return fail(i, "an attribute is two hex digits");
      // The furthest field, row 23 column 72, starts at cell 1912 and ends at 1919, the picture's
      // last cell.
      if (row >= kRows || column > kColumns - kFieldCells) {
        return fail(i, "the field's 8 cells must lie in one of rows 0-23");
      }
      pos = static_cast<int16_t>(row * kColumns + column);
      attr = static_cast<uint16_t>(a);
      return true;
    }
    if (name == "legend") {
      std::vector<std::string_view> w;
      if (!words(value, w, 2) || w.size() != 2 || w[0].size() != 1) {
        return fail(i, "a legend line is \"key attribute\"");
      }
      unsigned char key = static_cast<unsigned char>(w[0][0]);
      // A blank can never be a key, so a blank inside a colour line is reported as missing from
      // the legend.
      if (key <= ' ' || key >= 0x7F) return fail(i, "a legend key is a printable ASCII character");
      int a = parse_attribute(w[1]);
      if (a < 0) return fail(i, "an attribute is two hex digits");
      if (legend_[key] >= 0) return fail(i, "legend key given twice");
      legend_[key] = a;
      return true;
    }
    return fail(i, "unknown setting");
  }

  bool read_picture(size_t first) {
    for (int row = 0; row < kRows; ++row) {
      // Taken untrimmed, because leading blanks are part of the picture.
      std::string_view line = lines_.text[first + row];
      size_t at = 0;
      int column = 0;
      while (at < line.size()) {
        int c = next_cp437(line, &at);
        if (c < 0) return fail(first + row, "a character code page 437 does not have");
        if (column == kColumns) return fail(first + row, "picture line longer than 80");
        set_char(row * kColumns + column++, static_cast<uint8_t>(c));
      }
      // Short and empty lines are filled with blanks to column 79.
      for (; column < kColumns; ++column) set_char(row * kColumns + column, ' ');
    }
    return true;
  }

  bool read_colours(size_t first) {
    for (int row = 0; row < kRows; ++row) {
      std::string_view line = lines_.text[first + row];
      if (line.empty()) return fail(first + row, "empty colour line");
      if (line.size() > kColumns) return fail(first + row, "colour line longer than 80");
      int attr = 0;
      for (int column = 0; column < kColumns; ++column) {
        if (column < static_cast<int>(line.size())) {
          unsigned char key = static_cast<unsigned char>(line[column]);
          // Past the end of the line attr keeps its last value, so "AAB" colours columns 0-1 with
          // A and the other 78 with B.
          attr = legend_[key];
          if (attr < 0) return fail(first + row, "a colour key that is not in the legend");
        }
        set_attr(row * kColumns + column, static_cast<uint8_t>(attr));
      }
    }
    return true;
  }

  // set_char and set_attr each keep the other's byte of the cell, so the picture and colour blocks
  // may come in either order.
  void set_char(int cell, uint8_t c) {
    uint16_t& w = out_.record.cells[cell];
    w = static_cast<uint16_t>((w & 0xFF00) | c);
  }
  void set_attr(int cell, uint8_t a) {
    uint16_t& w = out_.record.cells[cell];
    w = static_cast<uint16_t>((w & 0x00FF) | (a << 8));
  }

  Lines lines_;
  ScreenSource& out_;
  std::string& error_;
  int legend_[256];
  bool seen_screen_ = false, seen_description_ = false, seen_time_ = false, seen_date_ = false;
};

}  // namespace

// Decodes one UTF-8 character at *at and returns its code page 437 code, or a negative value.
// Except at the end of the text, *at moves forward even on failure, so a caller that carries on
// cannot get stuck.
int next_cp437(std::string_view text, size_t* at) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  size_t i = *at;
  if (i >= text.size()) return -1;
  uint8_t b0 = byte(i);
  uint32_t cp;
  size_t length;
  if (b0 < 0x80) {
    cp = b0;
    length = 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    cp = b0 & 0x1F;
    length = 2;
  } else if ((b0 & 0xF0) == 0xE0) {
    cp = b0 & 0x0F;
    length = 3;
  } else if ((b0 & 0xF8) == 0xF0) {
    cp = b0 & 0x07;
    length = 4;
  } else {
    *at = i + 1;
    return -1;
  }
  if (i + length > text.size()) {
    *at = text.size();
    return -1;
  }
  for (size_t k = 1; k < length; ++k) {
    uint8_t b = byte(i + k);
    // Stops on the offending byte without skipping it, since it may begin the next character.
    if ((b & 0xC0) != 0x80) {
      *at = i + k;
      return -1;
    }
    // Each following byte adds six bits: C3 A9 gives 3 * 64 + 41 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  *at = i + length;
  // Overlong forms and ASCII control characters are not picture content.
  static constexpr uint32_t kMinimum[5] = {0, 0, 0x80, 0x800, 0x10000};
  // C1 81 would decode to 0x41 but is refused, as two bytes must give at least 0x80. A tab in a
  // picture line is refused too.
  if (cp < kMinimum[length] || cp < 0x20 || cp == 0x7F) return -1;
  return pc::cp437_from_unicode(cp);
}

// The error string is written only on failure; after a success it holds what it held before.
bool parse_screen_source(std::string_view text, ScreenSource& out, std::string& error) {
  Parser parser(text, out, error);
  return parser.run();
}

}  // namespace vxcontent
