// ANSI art and XBin conversions of a display screen's cells.
#include "records/screen_art.h"

#include <algorithm>
#include <cstring>

namespace vx {

namespace {

constexpr uint16_t kBlankCell = 0x0720;  // what an unwritten cell reads as
constexpr uint8_t kEsc = 0x1B, kEof = 0x1A;

// DOS colour order (blue first) to ANSI order (red first), and back: the
// same swap of 1 with 4 and 3 with 6.
constexpr int kColourSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void put_u16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void put_field(std::string& out, const std::string& text, size_t width, char pad) {
  std::string field = text.substr(0, width);
  field.resize(width, pad);
  out += field;
}
uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get_u32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// The SGR state of the writer and the reader.
struct Pen {
  int fg = 7, bg = 0;
  bool bright = false, blink = false;
  uint8_t attribute() const {
    return static_cast<uint8_t>(fg | (bright ? 0x08 : 0) | (bg << 4) | (blink ? 0x80 : 0));
  }
};

Pen pen_of(uint8_t attribute) {
  Pen p;
  p.fg = attribute & 7;
  p.bright = (attribute & 0x08) != 0;
  p.bg = (attribute >> 4) & 7;
  p.blink = (attribute & 0x80) != 0;
  return p;
}

// The SGR sequence taking the pen from `from` to `to` (empty when equal).
std::string sgr_change(const Pen& from, const Pen& to) {
  std::vector<int> params;
  if ((from.bright && !to.bright) || (from.blink && !to.blink)) {
    params.push_back(0);
    if (to.bright) params.push_back(1);
    if (to.blink) params.push_back(5);
    if (to.fg != 7) params.push_back(30 + kColourSwap[to.fg]);
    if (to.bg != 0) params.push_back(40 + kColourSwap[to.bg]);
  } else {
    if (to.bright && !from.bright) params.push_back(1);
    if (to.blink && !from.blink) params.push_back(5);
    if (to.fg != from.fg) params.push_back(30 + kColourSwap[to.fg]);
    if (to.bg != from.bg) params.push_back(40 + kColourSwap[to.bg]);
  }
  if (params.empty()) return {};
  std::string out = "\x1b[";
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) out.push_back(';');
    out += std::to_string(params[i]);
  }
  out.push_back('m');
  return out;
}

std::string place(size_t offset, int row, int column) {
  return "at byte " + std::to_string(offset) + " (row " + std::to_string(row + 1) + ", column " +
         std::to_string(column + 1) + ")";
}

std::string trimmed(const uint8_t* p, size_t n) {
  std::string s(reinterpret_cast<const char*>(p), n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

ArtImport refuse(std::string message) {
  ArtImport r;
  r.error = std::move(message);
  return r;
}

}  // namespace

bool ansi_unwritable(uint8_t ch) { return ch == 0x0A || ch == 0x0D || ch == kEof || ch == kEsc; }

AnsiExport export_ansi(const ScreenRecord& record, const SauceText& sauce) {
  AnsiExport out;
  std::string& b = out.bytes;
  b = "\x1b[0m";
  Pen pen;
  bool after_full_row = false;
  for (int row = 0; row < kArtRows; ++row) {
    const uint16_t* cells = record.cells + row * kArtColumns;
    int end = kArtColumns;
    while (end > 0 && cells[end - 1] == kBlankCell) --end;
    // After a full row the reader already stands at this row's start; one
    // cell is written so that a reader with a deferred wrap gets there too.
    if (end == 0 && after_full_row) end = 1;
    for (int column = 0; column < end; ++column) {
      uint16_t cell = cells[column];
      uint8_t ch = static_cast<uint8_t>(cell & 0xFF);
      Pen next = pen_of(static_cast<uint8_t>(cell >> 8));
      b += sgr_change(pen, next);
      pen = next;
      if (ansi_unwritable(ch)) {
        out.unwritable_cells.push_back(row * kArtColumns + column);
        ch = ' ';
      }
      b.push_back(static_cast<char>(ch));
    }
    after_full_row = end == kArtColumns;
    if (!after_full_row && row + 1 < kArtRows) b += "\r\n";
  }
  uint32_t file_size = static_cast<uint32_t>(b.size());
  b.push_back(static_cast<char>(kEof));
  b += "SAUCE00";
  put_field(b, sauce.title, 35, ' ');
  put_field(b, sauce.author, 20, ' ');
  put_field(b, sauce.group, 20, ' ');
  put_field(b, sauce.date, 8, '0');
  put_u32(b, file_size);
  b.push_back(1);  // DataType: character
  b.push_back(1);  // FileType: ANSi
  put_u16(b, kArtColumns);
  put_u16(b, kArtRows);
  put_u16(b, 0);
  put_u16(b, 0);
  b.push_back(0);     // no comments
  b.push_back(0x02);  // letter spacing 01: 8 pixels; no iCE colours
  put_field(b, "IBM VGA", 22, '\0');
  return out;
}

ArtImport import_ansi(const uint8_t* data, size_t size) {
  if (size == 0) return refuse("the file is empty (0 bytes)");
  size_t end = size;
  int width = kArtColumns, height = kArtRows;
  ArtImport result;
  if (size >= kSauceSize && std::memcmp(data + size - kSauceSize, "SAUCE", 5) == 0) {
    const uint8_t* s = data + size - kSauceSize;
    size_t sauce_at = size - kSauceSize;
    size_t data_end = sauce_at;
    int comments = s[104];
    if (comments > 0) {
      size_t block = 5 + 64 * static_cast<size_t>(comments);
      if (block > sauce_at || std::memcmp(data + sauce_at - block, "COMNT", 5) != 0)
        return refuse("the SAUCE record names " + std::to_string(comments) +
                      " comment lines but no COMNT block stands before it");
      data_end = sauce_at - block;
    }
    if (s[94] != 1 || s[95] > 1)
      return refuse("the SAUCE record describes data type " + std::to_string(s[94]) + ", file type " +
                    std::to_string(s[95]) + ", not character ANSI art");
    uint32_t file_size = get_u32(s + 90);
    if (file_size > data_end)
      return refuse("the SAUCE file size " + std::to_string(file_size) + " is past the end of the data (" +
                    std::to_string(data_end) + " bytes)");
    end = file_size ? file_size : data_end;
    int w = get_u16(s + 96), h = get_u16(s + 98);
    if (w > kArtColumns)
      return refuse("the SAUCE record gives a width of " + std::to_string(w) + " columns; at most " +
                    std::to_string(kArtColumns) + " fit");
    if (h > kArtRows)
      return refuse("the SAUCE record gives a height of " + std::to_string(h) + " rows; at most " +
                    std::to_string(kArtRows) + " fit");
    if (w) width = w;
    if (h) height = h;
    result.title = trimmed(s + 7, 35);
  }
  const uint8_t* eof = static_cast<const uint8_t*>(std::memchr(data, kEof, end));
  if (eof) end = static_cast<size_t>(eof - data);

  new_screen_record(result.record);
  Pen pen;
  int row = 0, column = 0, saved_row = 0, saved_column = 0;
  for (size_t i = 0; i < end;) {
    uint8_t ch = data[i];
    if (ch == 0x0D) {
      ++i;
      continue;
    }
    if (ch == 0x0A) {
      ++row;
      column = 0;
      ++i;
      continue;
    }
    if (ch == kEsc) {
      size_t start = i;
      if (i + 1 >= end || data[i + 1] != '[')
        return refuse("an escape without '[' " + place(start, row, column));
      i += 2;
      std::vector<int> params;
      int value = -1;
      bool done = false;
      uint8_t final_byte = 0;
      while (i < end && !done) {
        uint8_t c = data[i++];
        if (c >= '0' && c <= '9') {
          value = (value < 0 ? 0 : value) * 10 + (c - '0');
          if (value > 9999) return refuse("a number too large in a sequence " + place(start, row, column));
        } else if (c == ';') {
          params.push_back(value);
          value = -1;
        } else if (c >= 0x40 && c <= 0x7E) {
          params.push_back(value);
          final_byte = c;
          done = true;
        } else {
          return refuse("an unknown sequence " + place(start, row, column));
        }
      }
      if (!done) return refuse("an unfinished sequence " + place(start, row, column));
      auto param = [&](size_t k, int fallback) {
        return k < params.size() && params[k] > 0 ? params[k] : fallback;
      };
      bool single = params.size() == 1;
      switch (final_byte) {
        case 'm':
          for (int p : params) {
            if (p <= 0) pen = Pen{};
            else if (p == 1) pen.bright = true;
            else if (p == 5) pen.blink = true;
            else if (p >= 30 && p <= 37) pen.fg = kColourSwap[p - 30];
            else if (p >= 40 && p <= 47) pen.bg = kColourSwap[p - 40];
            else
              return refuse("the colour code " + std::to_string(p) + " is not supported " +
                            place(start, row, column));
          }
          break;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
          if (!single) return refuse("a cursor move with several numbers " + place(start, row, column));
          if (final_byte == 'A') row = std::max(0, row - param(0, 1));
          if (final_byte == 'B') row = std::min(row + param(0, 1), height);
          if (final_byte == 'C') column = std::min(column + param(0, 1), width - 1);
          if (final_byte == 'D') column = std::max(0, column - param(0, 1));
          break;
        case 'H':
        case 'f':
          if (params.size() > 2) return refuse("a cursor position with three numbers " + place(start, row, column));
          if (param(1, 1) > width)
            return refuse("a cursor position past column " + std::to_string(width) + " " +
                          place(start, row, column));
          row = std::min(param(0, 1), height + 1) - 1;
          column = param(1, 1) - 1;
          break;
        case 's':
        case 'u':
          if (!single || params[0] >= 0) return refuse("an unknown sequence " + place(start, row, column));
          if (final_byte == 's') {
            saved_row = row;
            saved_column = column;
          } else {
            row = saved_row;
            column = saved_column;
          }
          break;
        case 'J':
          if (!single || params[0] != 2) return refuse("an erase other than ESC[2J " + place(start, row, column));
          for (auto& cell : result.record.cells) cell = kBlankCell;
          row = column = 0;
          break;
        default:
          return refuse("a sequence outside what ANSI art uses " + place(start, row, column));
      }
      continue;
    }
    if (row >= height)
      return refuse("the image is taller than " + std::to_string(height) + " rows " + place(i, row, column));
    result.record.cells[row * kArtColumns + column] =
        static_cast<uint16_t>(ch | (pen.attribute() << 8));
    ++i;
    if (++column == width) {
      column = 0;
      ++row;
    }
  }
  result.ok = true;
  return result;
}

std::string export_xbin(const ScreenRecord& record) {
  std::string b = "XBIN\x1a";
  put_u16(b, kArtColumns);
  put_u16(b, kArtRows);
  b.push_back(16);    // font height
  b.push_back(0x04);  // compressed; the default palette and font
  for (int row = 0; row < kArtRows; ++row) {
    const uint16_t* cells = record.cells + row * kArtColumns;
    auto run = [&](int at, uint16_t mask) {
      int n = 1;
      while (at + n < kArtColumns && n < 64 && (cells[at + n] & mask) == (cells[at] & mask)) ++n;
      return n;
    };
    auto ch = [&](int at) { return static_cast<char>(cells[at] & 0xFF); };
    auto attr = [&](int at) { return static_cast<char>(cells[at] >> 8); };
    for (int at = 0; at < kArtColumns;) {
      int both = run(at, 0xFFFF), chars = run(at, 0x00FF), attrs = run(at, 0xFF00);
      if (both >= 2 && both >= chars && both >= attrs) {
        b.push_back(static_cast<char>(0xC0 | (both - 1)));
        b.push_back(ch(at));
        b.push_back(attr(at));
        at += both;
      } else if (chars >= 3 && chars >= attrs) {
        b.push_back(static_cast<char>(0x40 | (chars - 1)));
        b.push_back(ch(at));
        for (int k = 0; k < chars; ++k) b.push_back(attr(at + k));
        at += chars;
      } else if (attrs >= 3) {
        b.push_back(static_cast<char>(0x80 | (attrs - 1)));
        b.push_back(attr(at));
        for (int k = 0; k < attrs; ++k) b.push_back(ch(at + k));
        at += attrs;
      } else {
        int n = 1;
        while (at + n < kArtColumns && n < 64 && run(at + n, 0xFFFF) < 2 && run(at + n, 0x00FF) < 3 &&
               run(at + n, 0xFF00) < 3)
          ++n;
        b.push_back(static_cast<char>(n - 1));
        for (int k = 0; k < n; ++k) {
          b.push_back(ch(at + k));
          b.push_back(attr(at + k));
        }
        at += n;
      }
    }
  }
  return b;
}

ArtImport import_xbin(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 11;
  if (size < kHeader || std::memcmp(data, "XBIN\x1a", 5) != 0)
    return refuse(size < kHeader ? "too short for an XBin header (" + std::to_string(size) + " bytes)"
                                 : std::string("not an XBin file (no XBIN id at byte 0)"));
  int width = get_u16(data + 5), height = get_u16(data + 7);
  int font_height = data[9];
  uint8_t flags = data[10];
  if (width != kArtColumns || height != kArtRows)
    return refuse("the image is " + std::to_string(width) + "x" + std::to_string(height) + "; a display screen is " +
                  std::to_string(kArtColumns) + "x" + std::to_string(kArtRows));
  if (flags & 0x10) return refuse("the image uses 512 characters; a display screen has 256");
  size_t at = kHeader;
  if (flags & 0x01) {
    if (size - at < 48) return refuse("the palette at byte " + std::to_string(at) + " is cut short");
    at += 48;
  }
  if (flags & 0x02) {
    if (font_height < 1 || font_height > 32)
      return refuse("the font height " + std::to_string(font_height) + " is outside 1-32");
    size_t font = 256 * static_cast<size_t>(font_height);
    if (size - at < font) return refuse("the font at byte " + std::to_string(at) + " is cut short");
    at += font;
  }
  ArtImport result;
  new_screen_record(result.record);
  uint16_t* cells = result.record.cells;
  constexpr int kTotal = kArtColumns * kArtRows;
  auto cut = [&](size_t offset, int cell) {
    return refuse("the image ends at byte " + std::to_string(offset) + " (row " +
                  std::to_string(cell / kArtColumns + 1) + ", column " + std::to_string(cell % kArtColumns + 1) +
                  ") before its last cell");
  };
  if (!(flags & 0x04)) {
    if (size - at < 2 * static_cast<size_t>(kTotal)) return cut(size, static_cast<int>((size - at) / 2));
    for (int i = 0; i < kTotal; ++i) cells[i] = get_u16(data + at + 2 * i);
    result.ok = true;
    return result;
  }
  for (int cell = 0; cell < kTotal;) {
    if (at >= size) return cut(at, cell);
    size_t run_at = at;
    uint8_t head = data[at++];
    int kind = head >> 6, count = (head & 0x3F) + 1;
    if (cell + count > kTotal)
      return refuse("the run at byte " + std::to_string(run_at) + " goes past the last cell");
    size_t need = kind == 0 ? 2 * static_cast<size_t>(count) : kind == 3 ? 2 : 1 + static_cast<size_t>(count);
    if (size - at < need) return cut(size, cell);
    for (int k = 0; k < count; ++k, ++cell) {
      uint8_t c = 0, a = 0;
      switch (kind) {
        case 0: c = data[at + 2 * k]; a = data[at + 2 * k + 1]; break;
        case 1: c = data[at]; a = data[at + 1 + k]; break;
        case 2: a = data[at]; c = data[at + 1 + k]; break;
        default: c = data[at]; a = data[at + 1]; break;
      }
      cells[cell] = static_cast<uint16_t>(c | (a << 8));
    }
    at += need;
  }
  result.ok = true;
  return result;
}

}  // namespace vx
