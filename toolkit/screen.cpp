/*
 * Drives the 80x25 text screen: mode and cursor go through the BIOS, while cells are stored
 * straight into video memory. The screen routines share screen_state, whose segment and page
 * video_init sets after toolkit_start and before any drawing; video_restore later puts back the
 * mode and cursor shape saved there. Text runs from write_text through write_field_text to
 * put_cell, which drops what lies off the screen. The number and string helpers at the end touch
 * only the caller's buffers.
 */
#include "toolkit/screen.h"

#include <algorithm>

#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/profile.h"

namespace vx {

ScreenState screen_state;

namespace {

uint16_t* video() { return pc::video_memory(screen_state.video_segment); }

bool on_screen(int offset) { return offset >= 0 && offset < pc::kCells; }

// Splits the saved word into its scan lines: 0x0607 gives start 6 and end 7.
void restore_cursor_shape() {
  const uint16_t shape = screen_state.saved_cursor_shape;
  pc::bios_set_cursor_shape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape & 0xFF));
}

}  // namespace

void video_init() {
  ScreenState& s = screen_state;
  uint8_t page = 0;
  uint8_t mode = pc::bios_get_video_mode(&page);
  s.startup_video_mode = mode;
  s.active_page = page;
  if (mode == kMonochromeMode) {
    s.video_segment = pc::kMonoSegment;
    // Replaces the whole colour table that toolkit_start loaded; a null monochrome leaves it as it
    // is.
    if (profile().monochrome) profile_state.colours = *profile().monochrome;
  } else {
    if (mode != kColourMode) pc::bios_set_video_mode(kColourMode);
    s.video_segment = pc::kColourSegment;
  }
  uint8_t start = 0, end = 0, row = 0, column = 0;
  // Read after any mode switch, so the saved shape is the one in force once the mode is settled.
  pc::bios_get_cursor(static_cast<uint8_t>(s.active_page), &start, &end, &row, &column);
  s.saved_cursor_shape = static_cast<uint16_t>(start << 8 | end);
}

void video_restore() {
  const Profile& p = profile();
  if (p.shape_order == Profile::ShapeOrder::before_mode) restore_cursor_shape();
  // A start in monochrome also sets its mode again, because 07h is not 03h.
  if (p.restore_mode_always || screen_state.startup_video_mode != kColourMode) {
    pc::bios_set_video_mode(static_cast<uint8_t>(screen_state.startup_video_mode));
  }
  if (p.shape_order == Profile::ShapeOrder::after_mode) restore_cursor_shape();
  clear_screen(0x07);
  if (p.shape_order == Profile::ShapeOrder::last) restore_cursor_shape();
  if (p.restore_break_vector) restore_error_vectors();
}

void clear_screen(uint16_t attribute) {
  // A scroll by zero lines is the BIOS request to blank the whole window.
  pc::bios_scroll_up(0, 0, 0, pc::kRows - 1, pc::kColumns - 1,
                     static_cast<uint8_t>(attribute & 0xFF));
}

void set_cursor(CellOffset at) {
  pc::bios_set_cursor_position(static_cast<uint8_t>(screen_state.active_page),
                               static_cast<uint8_t>(at / pc::kColumns),
                               static_cast<uint8_t>(at % pc::kColumns));
}

// Bit 5 of the start line switches the cursor off.
void hide_cursor() { pc::bios_set_cursor_shape(0x20, 0x00); }

void show_edit_cursor() {
  if (screen_state.insert_mode) {
    pc::bios_set_cursor_shape(0, 8);
  } else {
    pc::bios_set_cursor_shape(6, 7);
  }
}

uint16_t read_cell(int offset) {
  return on_screen(offset) ? pc::video_cells(screen_state.video_segment)[offset] : 0;
}

void put_cell(int offset, uint8_t character, uint8_t attribute) {
  if (on_screen(offset)) video()[offset] = static_cast<uint16_t>(attribute << 8 | character);
}

void put_cells(int offset, const uint8_t* characters, int count, uint8_t attribute) {
  // Clips both ends but keeps the pairing: with offset -3, cell 0 takes characters[3].
  const int first = std::max(offset, 0);
  const int end = std::min(offset + count, pc::kCells);
  if (first >= end) return;
  uint16_t* v = video();
  for (int i = first; i < end; ++i) v[i] = static_cast<uint16_t>(attribute << 8 | characters[i - offset]);
}

void put_attribute(int offset, uint8_t attribute) {
  if (on_screen(offset)) {
    uint16_t* v = video();
    v[offset] = static_cast<uint16_t>(attribute << 8 | (v[offset] & 0xFF));
  }
}

uint16_t hot_key_attribute(uint16_t attribute) {
  // Only the background half is kept: 0x4F with hot key 0x0E gives 0x40 + 0x0E = 0x4E. A hot-key
  // colour above 15 would carry into the background.
  return static_cast<uint16_t>(((attribute & 0xFF) / 16) * 16 + profile_state.colours.hot_key);
}

void write_field_text(const char* text, int limit, bool marks, CellOffset at, uint16_t width,
                      int16_t show, uint16_t attribute) {
  const uint8_t plain = static_cast<uint8_t>(attribute & 0xFF);
  const uint8_t hot = static_cast<uint8_t>(hot_key_attribute(attribute) & 0xFF);
  int cell = 0;
  int j = 0;
  // Null text and positions from limit on read as NUL, so they end the text as a terminator would.
  auto next = [&](int i) -> uint8_t {
    return (text && i < limit) ? static_cast<uint8_t>(text[i]) : 0;
  };
  while (next(j) != 0 && next(j) != 0x0D) {
    uint8_t a = plain;
    // `~Yes` takes three cells with a hot Y, and `~~` shows a single hot `~`.
    if (marks && next(j) == '~') {
      ++j;
      if (next(j) == 0) break;  // a mark with nothing behind it ends the text
      a = hot;
    }
    uint8_t c = next(j);
    if (show != 1) c = c > 0x20 ? '*' : ' ';
    put_cell(at + cell, c, a);
    ++cell;
    ++j;
    if (width != 0 && cell >= width) break;
    if (at + cell >= pc::kCells) break;  // the rest would fall off the screen
  }
  // Wipes what stood in the rest of the field; with width 0 it does nothing.
  while (cell < width && at + cell < pc::kCells) {
    put_cell(at + cell, ' ', plain);
    ++cell;
  }
}

void write_text(const char* text, CellOffset at, uint16_t width, int16_t show,
                uint16_t attribute) {
  write_field_text(text, INT32_MAX, true, at, width, show, attribute);
}

int format_number(char* buffer, uint16_t value, uint16_t maximum, int16_t fill,
                  int16_t terminate) {
  if (maximum < 1) maximum = 1;
  const char fill_char = fill == 1 ? '0' : ' ';
  // The power of ten shrinks to the maximum's leading digit, which fixes the width: maximum 100
  // gives three places, and value 7 becomes two fills and a 7.
  unsigned p = 10000;
  unsigned v = value;
  while (p > 0 && maximum / p == 0) p /= 10;
  int n = 0;
  while (p > 0 && v / p == 0) {
    buffer[n++] = fill_char;
    p /= 10;
  }
  // Value 0 has turned every place into fill, so the last one becomes a digit again.
  if (p == 0) buffer[n - 1] = '0';  // n >= 1: the maximum has at least one digit
  while (p > 0) {
    buffer[n++] = static_cast<char>('0' + v / p);
    v %= p;
    p /= 10;
  }
  if (terminate == 1) buffer[n] = '\0';
  return n;
}

int append_text(char* destination, const char* source, int capacity) {
  int n = text_length(destination);
  if (capacity >= 0 && n >= capacity) {  // already full: keep it terminated
    if (capacity > 0) destination[capacity - 1] = '\0';
    return capacity > 0 ? capacity - 1 : 0;
  }
  for (const char* s = source ? source : ""; *s; ++s) {
    // Keeps a byte for the NUL: "abc" plus "xyz" with capacity 5 stops at "abcx" and returns 4.
    if (capacity >= 0 && n + 1 >= capacity) break;
    destination[n++] = *s;
  }
  destination[n] = '\0';
  return n;
}

int text_length(const char* text) {
  int n = 0;
  if (text) {
    while (text[n]) ++n;
  }
  return n;
}

}  // namespace vx
