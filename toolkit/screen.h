// The 80x25 text screen: video state, cursor, the text writer and small
// text utilities. Every cell goes into video memory as one 16-bit store
// (character low, attribute high); writes outside the 2000 cells are
// dropped, so a text or box that runs off the screen never writes past it.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "toolkit/types.h"

namespace vx {

constexpr CellOffset kCentre = at(12, 40);     // 1000
constexpr CellOffset kBottomLine = at(24, 0);  // 1920: the cursor's parking place

constexpr uint8_t kColourMode = 0x03;      // 80x25 colour text
constexpr uint8_t kMonochromeMode = 0x07;  // 80x25 monochrome text

struct ScreenState {
  // Video state, written only by video_init.
  uint16_t video_segment = pc::kColourSegment;  // B800h colour, B000h monochrome
  uint16_t startup_video_mode = kColourMode;
  uint16_t active_page = 0;
  uint16_t saved_cursor_shape = 0x0607;  // start line << 8 | end line
  // Insert (true) or overtype; the line inputs toggle it with Ins.
  bool insert_mode = false;
};
extern ScreenState screen_state;

void video_init();
void video_restore();
void clear_screen(uint16_t attribute);
void set_cursor(CellOffset at);
void hide_cursor();
void show_edit_cursor();

// The cell's word in video memory, or 0 outside the screen.
uint16_t read_cell(int offset);
// Stores one cell; offsets outside 0-1999 are ignored.
void put_cell(int offset, uint8_t character, uint8_t attribute);
// Stores `count` cells from `offset` on, `characters` in one attribute;
// offsets outside 0-1999 are ignored.
void put_cells(int offset, const uint8_t* characters, int count, uint8_t attribute);
// Changes only the attribute of a cell (shadows).
void put_attribute(int offset, uint8_t attribute);

// Background of `attribute` with the program's hot-key colour as foreground.
uint16_t hot_key_attribute(uint16_t attribute);

// Writes text up to its NUL or CR at `at`. A `~` gives the next character
// the hot-key attribute and takes no cell (a `~` at the end ends the text).
// width 0: as many cells as visible characters; otherwise exactly width
// cells, cut or filled with blanks in the plain attribute. show 1 = plain,
// anything else masked: '*' for characters above 20h, blank for the rest.
void write_text(const char* text, CellOffset at, uint16_t width, int16_t show,
                uint16_t attribute);
// The same writer for a field's buffer: at most `limit` characters are
// read, and `~` is an ordinary character when `marks` is false.
void write_field_text(const char* text, int limit, bool marks, CellOffset at,
                      uint16_t width, int16_t show, uint16_t attribute);

// Fixed-width decimal text (fill 1 = zeros, else blanks; terminate 1 = NUL
// behind); returns the field width. A maximum below 1 counts as 1.
int format_number(char* buffer, uint16_t value, uint16_t maximum, int16_t fill,
                  int16_t terminate);
// Appends source at destination's NUL; returns the new length. With a
// capacity (the destination's size in bytes) the result is cut to fit and
// stays terminated.
int append_text(char* destination, const char* source, int capacity = -1);
int text_length(const char* text);


// The video variables and the insert flag back to their start values.
inline void reset_screen_state() { screen_state = {}; }

}  // namespace vx
