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
};

// The Unicode character (as UTF-8) shown for a CP437 byte: 00h as a blank,
// 01h-1Fh and 7Fh as their PC glyphs.
const char* cp437_utf8(uint8_t ch);
// The CP437 byte of a Unicode code point, or -1 when CP437 has none.
int cp437_from_unicode(uint32_t code_point);

}  // namespace pc
