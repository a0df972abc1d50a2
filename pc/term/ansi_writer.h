// The ANSI writer: turns the 80x25 text screen into the bytes that bring a
// terminal from the last frame it was sent to this one. Only changed cells
// are sent, style codes only when they change, nothing when nothing changed.
#pragma once

#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace pc {

enum class ColourMode : uint8_t {
  Ansi16,     // SGR 30-37/90-97 and 40-47, bit 7 as blink
  TrueColour, // the exact VGA palette (COLORTERM=truecolor or 24bit)
  Mono,       // MDA rules: bright = bold, foreground 1 = underline, background 7 = reverse
};

struct Frame {
  uint16_t cells[kCells];
  uint8_t mode = 0x03;
  uint8_t cursor_row = 0, cursor_column = 0;
  CursorKind cursor = CursorKind::Underline;
  static Frame from(const ScreenView& view);
};

class AnsiWriter {
 public:
  explicit AnsiWriter(ColourMode mode);
  // The terminal's size; a change forces a full redraw. A terminal smaller
  // than 80x25 shows the part that fits and a one-line notice.
  void set_size(int rows, int columns);
  // Forget what the terminal shows: the next frame is drawn whole.
  void invalidate();
  // Appends to `out` the bytes that turn the last frame into `frame`.
  void render(const Frame& frame, std::string& out);

 private:
  // The terminal's drawing state (SGR): colours are DOS colour numbers
  // (foreground 0-15, background 0-7), -1 the terminal's default.
  struct Pen {
    int8_t fg = -1, bg = -1;
    bool bold = false, underline = false, blink = false, reverse = false;
    bool operator==(const Pen&) const = default;
  };
  // What one cell shows: the pen and the CP437 byte whose glyph is drawn.
  struct Look {
    Pen pen;
    uint8_t ch;
  };
  Look look(uint16_t cell) const;
  void layout();
  void full_redraw(const Frame& frame, std::string& out);
  void put_cell(int row, int column, uint16_t cell, std::string& out);
  void put_glyph(int row, int column, uint8_t ch, std::string& out);
  void move_to(int row, int column, std::string& out);
  void set_pen(const Pen& pen, std::string& out);
  void append_colour(bool foreground, int colour, std::string& out) const;
  void place_cursor(const Frame& frame, std::string& out);

  ColourMode colour_;
  int rows_ = kRows, columns_ = kColumns;  // the terminal
  int picture_rows_ = kRows, picture_columns_ = kColumns;  // the part of the picture shown
  bool small_ = false;      // the last terminal row holds the size notice
  bool valid_ = false;      // shadow_ is what the terminal shows
  bool mono_ = false;       // the shadow was drawn with the monochrome rules
  uint16_t shadow_[kCells] = {};
  Pen pen_;                 // the terminal's pen (known after a full redraw)
  int cursor_row_ = -1, cursor_column_ = -1;  // the terminal's cursor, -1 unknown
  int cursor_shown_ = -1;   // -1 unknown, 0 hidden, 1 shown
  int cursor_style_ = -1;   // DECSCUSR value last sent, -1 unknown
  std::string delta_scratch_, reset_scratch_;  // SGR candidates, kept to reuse their storage
};

}  // namespace pc
