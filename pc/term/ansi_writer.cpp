// The ANSI writer. It keeps a shadow of what the terminal shows and sends
// only the difference: changed cells, SGR codes when the pen changes, and
// the shortest cursor move to the next changed cell.
//
// Terminal cells are never written so that the terminal scrolls: the cell
// at the terminal's bottom-right corner is written with autowrap switched
// off around it, and after any write into the last column the cursor
// position counts as unknown (pending wrap), so the next write starts with
// an absolute move.
#include "pc/term/ansi_writer.h"
#include "pc/cp437.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr char kSizeNotice[] = "Terminal too small: 80x25 needed";

// DOS colour bits are blue 1, green 2, red 4; ANSI has red 1, green 2, blue 4.
constexpr int ansi_colour(int dos) { return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2); }

struct Rgb {
  uint8_t r, g, b;
};
// The VGA text palette.
constexpr Rgb kVga[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

void append_int(int value, std::string& out) {
  char digits[12];
  int n = 0;
  unsigned v = value < 0 ? 0u : static_cast<unsigned>(value);
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (n > 0) out += digits[--n];
}

// One SGR parameter list under construction: "1;31;44".
class Params {
 public:
  explicit Params(std::string& s) : s_(s) {}
  void add(int value) {
    sep();
    append_int(value, s_);
  }
  std::string& raw() {
    sep();
    return s_;
  }

 private:
  void sep() {
    if (!first_) s_ += ';';
    first_ = false;
  }
  std::string& s_;
  bool first_ = true;
};

}  // namespace

Frame Frame::from(const ScreenView& view) {
  Frame f;
  if (view.cells != nullptr) {
    std::memcpy(f.cells, view.cells, sizeof f.cells);
  } else {
    std::fill(std::begin(f.cells), std::end(f.cells), static_cast<uint16_t>(0x0720));
  }
  f.mode = view.mode;
  f.cursor_row = view.cursor_row;
  f.cursor_column = view.cursor_column;
  f.cursor = view.cursor;
  return f;
}

AnsiWriter::AnsiWriter(ColourMode mode) : colour_(mode) { layout(); }

void AnsiWriter::set_size(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  layout();
  invalidate();
}

void AnsiWriter::invalidate() {
  valid_ = false;
  cursor_row_ = cursor_column_ = -1;
  cursor_shown_ = -1;
  cursor_style_ = -1;
}

void AnsiWriter::layout() {
  small_ = rows_ > 0 && columns_ > 0 && (rows_ < kRows || columns_ < kColumns);
  picture_rows_ = small_ ? std::min(rows_ - 1, kRows) : std::min(rows_, kRows);
  picture_columns_ = std::min(columns_, kColumns);
  if (rows_ == 0 || columns_ == 0) picture_rows_ = picture_columns_ = 0;
}

AnsiWriter::Look AnsiWriter::look(uint16_t cell) const {
  const auto ch = static_cast<uint8_t>(cell & 0xFF);
  const auto attr = static_cast<uint8_t>(cell >> 8);
  Look l{Pen{}, ch};
  const int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
  l.pen.blink = (attr & 0x80) != 0;
  if (!mono_) {
    l.pen.fg = static_cast<int8_t>(fg);
    l.pen.bg = static_cast<int8_t>(bg);
    return l;
  }
  // The monochrome adapter's rules.
  const int low = fg & 0x07;
  if (low == 0 && bg == 0) return Look{Pen{}, ' '};  // not displayed
  l.pen.bold = (fg & 0x08) != 0;
  l.pen.underline = low == 1;
  l.pen.reverse = low == 0 && bg == 7;
  return l;
}

void AnsiWriter::append_colour(bool foreground, int colour, std::string& out) const {
  if (colour < 0) {
    append_int(foreground ? 39 : 49, out);
  } else if (colour_ == ColourMode::TrueColour) {
    const Rgb& c = kVga[colour & 0x0F];
    out += foreground ? "38;2;" : "48;2;";
    append_int(c.r, out);
    out += ';';
    append_int(c.g, out);
    out += ';';
    append_int(c.b, out);
  } else if (foreground) {
    append_int((colour & 8 ? 90 : 30) + ansi_colour(colour & 7), out);
  } else {
    append_int(40 + ansi_colour(colour & 7), out);
  }
}

void AnsiWriter::set_pen(const Pen& pen, std::string& out) {
  if (pen == pen_) return;
  // Two ways there: change what differs, or reset and set what is on.
  // Both are built; the shorter one is sent.
  std::string& delta = delta_scratch_;
  std::string& reset = reset_scratch_;
  delta.assign("\x1b[");
  {
    Params p(delta);
    if (pen.bold != pen_.bold) p.add(pen.bold ? 1 : 22);
    if (pen.underline != pen_.underline) p.add(pen.underline ? 4 : 24);
    if (pen.blink != pen_.blink) p.add(pen.blink ? 5 : 25);
    if (pen.reverse != pen_.reverse) p.add(pen.reverse ? 7 : 27);
    if (pen.fg != pen_.fg) append_colour(true, pen.fg, p.raw());
    if (pen.bg != pen_.bg) append_colour(false, pen.bg, p.raw());
  }
  delta += 'm';
  reset.assign("\x1b[0");
  if (pen.bold) reset += ";1";
  if (pen.underline) reset += ";4";
  if (pen.blink) reset += ";5";
  if (pen.reverse) reset += ";7";
  if (pen.fg >= 0) {
    reset += ';';
    append_colour(true, pen.fg, reset);
  }
  if (pen.bg >= 0) {
    reset += ';';
    append_colour(false, pen.bg, reset);
  }
  reset += 'm';
  out += delta.size() <= reset.size() ? delta : reset;
  pen_ = pen;
}

void AnsiWriter::move_to(int row, int column, std::string& out) {
  if (cursor_row_ == row && cursor_column_ == column) return;
  if (cursor_row_ == row && cursor_column_ >= 0 && column > cursor_column_) {
    const int gap = column - cursor_column_;
    const size_t forward = gap > 1 ? (gap > 9 ? 5u : 4u) : 3u;  // ESC [ n C
    // A short gap of unchanged cells in the current pen is cheaper to
    // write again than to skip.
    if (valid_ && row < picture_rows_ && gap <= 4) {
      std::string again;
      bool same_pen = true;
      for (int c = cursor_column_; c < column && same_pen; ++c) {
        Look l = look(shadow_[row * kColumns + c]);
        same_pen = l.pen == pen_;
        again += cp437_utf8(l.ch);
      }
      if (same_pen && again.size() <= forward) {
        out += again;
        cursor_column_ = column;
        return;
      }
    }
    out += "\x1b[";
    if (gap > 1) append_int(gap, out);
    out += 'C';
    cursor_column_ = column;
    return;
  }
  out += "\x1b[";
  append_int(row + 1, out);
  if (column > 0) {
    out += ';';
    append_int(column + 1, out);
  }
  out += 'H';
  cursor_row_ = row;
  cursor_column_ = column;
}

void AnsiWriter::put_glyph(int row, int column, uint8_t ch, std::string& out) {
  move_to(row, column, out);
  const bool corner = row == rows_ - 1 && column == columns_ - 1;
  if (corner) out += "\x1b[?7l";  // no autowrap: the corner cell cannot scroll
  out += cp437_utf8(ch);
  if (corner) out += "\x1b[?7h";
  if (column + 1 >= columns_) {
    cursor_row_ = cursor_column_ = -1;  // pending wrap or stuck at the margin
  } else {
    cursor_column_ = column + 1;
  }
}

void AnsiWriter::put_cell(int row, int column, uint16_t cell, std::string& out) {
  const Look l = look(cell);
  move_to(row, column, out);
  set_pen(l.pen, out);
  put_glyph(row, column, l.ch, out);
}

void AnsiWriter::full_redraw(const Frame& frame, std::string& out) {
  out += "\x1b[0m";
  pen_ = Pen{};
  if (rows_ > kRows || columns_ > kColumns) out += "\x1b[2J";  // the margin stays blank
  for (int r = 0; r < picture_rows_; ++r) {
    for (int c = 0; c < picture_columns_; ++c) put_cell(r, c, frame.cells[r * kColumns + c], out);
  }
  if (small_) {
    const int row = rows_ - 1;
    const int length = std::min(columns_, static_cast<int>(sizeof kSizeNotice - 1));
    move_to(row, 0, out);
    set_pen(Pen{.reverse = true}, out);
    for (int c = 0; c < length; ++c) put_glyph(row, c, static_cast<uint8_t>(kSizeNotice[c]), out);
    set_pen(Pen{}, out);
    if (length < columns_) out += "\x1b[K";  // the rest of the row, blank
  }
}

void AnsiWriter::place_cursor(const Frame& frame, std::string& out) {
  const bool shown = frame.cursor != CursorKind::Hidden && frame.cursor_row < picture_rows_ &&
                     frame.cursor_column < picture_columns_;
  if (!shown) {
    if (cursor_shown_ != 0) out += "\x1b[?25l";
    cursor_shown_ = 0;
    return;
  }
  const int style = frame.cursor == CursorKind::Block ? 2 : 4;
  if (cursor_style_ != style) {
    out += "\x1b[";
    append_int(style, out);
    out += " q";
    cursor_style_ = style;
  }
  move_to(frame.cursor_row, frame.cursor_column, out);
  if (cursor_shown_ != 1) out += "\x1b[?25h";
  cursor_shown_ = 1;
}

void AnsiWriter::render(const Frame& frame, std::string& out) {
  if (picture_rows_ == 0 && !small_) return;  // a terminal with no cells
  const bool mono = colour_ == ColourMode::Mono || frame.mode == 0x07;
  if (mono != mono_) valid_ = false;
  mono_ = mono;
  // A cursor that goes away is hidden before the drawing, not after it.
  const bool hide = frame.cursor == CursorKind::Hidden || frame.cursor_row >= picture_rows_ ||
                    frame.cursor_column >= picture_columns_;
  if (hide && cursor_shown_ != 0) {
    out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  if (!valid_) {
    full_redraw(frame, out);
    std::memcpy(shadow_, frame.cells, sizeof shadow_);
    valid_ = true;
  } else {
    for (int r = 0; r < picture_rows_; ++r) {
      const uint16_t* row = frame.cells + r * kColumns;
      if (std::memcmp(row, shadow_ + r * kColumns, picture_columns_ * sizeof *row) == 0) continue;
      for (int c = 0; c < picture_columns_; ++c) {
        const int i = r * kColumns + c;
        if (frame.cells[i] == shadow_[i]) continue;
        shadow_[i] = frame.cells[i];
        put_cell(r, c, frame.cells[i], out);
      }
    }
  }
  place_cursor(frame, out);
}

}  // namespace pc
