#include "toolkit/screen.h"

#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/profile.h"

namespace vx {

uint16_t video_segment = pc::kColourSegment;
uint16_t startup_video_mode = 0x03;
uint16_t active_page = 0;
uint16_t saved_cursor_shape = 0x0607;
int16_t insert_mode = 0;

namespace {

uint16_t* video() { return pc::video_memory(video_segment); }

bool on_screen(int offset) { return offset >= 0 && offset < pc::kCells; }

void restore_cursor_shape() {
  pc::bios_set_cursor_shape(static_cast<uint8_t>(saved_cursor_shape >> 8),
                            static_cast<uint8_t>(saved_cursor_shape & 0xFF));
}

}  // namespace

void video_init() {
  uint8_t page = 0;
  uint8_t mode = pc::bios_get_video_mode(&page);
  startup_video_mode = mode;
  active_page = page;
  if (mode == 0x07) {
    video_segment = pc::kMonoSegment;
    if (profile().monochrome) colours = *profile().monochrome;
  } else {
    if (mode != 0x03) pc::bios_set_video_mode(0x03);
    video_segment = pc::kColourSegment;
  }
  uint8_t start = 0, end = 0, row = 0, column = 0;
  pc::bios_get_cursor(static_cast<uint8_t>(active_page), &start, &end, &row, &column);
  saved_cursor_shape = static_cast<uint16_t>(start << 8 | end);
}

void video_restore() {
  const Profile& p = profile();
  if (p.shape_order == Profile::ShapeOrder::BeforeMode) restore_cursor_shape();
  if (p.restore_mode_always || startup_video_mode != 0x03) {
    pc::bios_set_video_mode(static_cast<uint8_t>(startup_video_mode));
  }
  if (p.shape_order == Profile::ShapeOrder::AfterMode) restore_cursor_shape();
  clear_screen(0x07);
  if (p.shape_order == Profile::ShapeOrder::Last) restore_cursor_shape();
  if (p.restore_break_vector) restore_error_vectors();
}

void clear_screen(uint16_t attribute) {
  pc::bios_scroll_up(0, 0, 0, pc::kRows - 1, pc::kColumns - 1,
                     static_cast<uint8_t>(attribute & 0xFF));
}

void set_cursor(CellOffset at) {
  pc::bios_set_cursor_position(static_cast<uint8_t>(active_page), static_cast<uint8_t>(at / 80),
                               static_cast<uint8_t>(at % 80));
}

void hide_cursor() { pc::bios_set_cursor_shape(0x20, 0x00); }

void show_edit_cursor() {
  if (insert_mode == 1) {
    pc::bios_set_cursor_shape(0, 8);
  } else {
    pc::bios_set_cursor_shape(6, 7);
  }
}

uint16_t read_cell(int offset) { return on_screen(offset) ? video()[offset] : 0; }

void put_cell(int offset, uint8_t character, uint8_t attribute) {
  if (on_screen(offset)) video()[offset] = static_cast<uint16_t>(attribute << 8 | character);
}

void put_attribute(int offset, uint8_t attribute) {
  if (on_screen(offset)) {
    uint16_t* v = video();
    v[offset] = static_cast<uint16_t>(attribute << 8 | (v[offset] & 0xFF));
  }
}

uint16_t hot_key_attribute(uint16_t attribute) {
  return static_cast<uint16_t>(((attribute & 0xFF) / 16) * 16 + colours.hot_key);
}

void write_field_text(const char* text, int limit, bool marks, CellOffset at, uint16_t width,
                      int16_t show, uint16_t attribute) {
  const uint8_t plain = static_cast<uint8_t>(attribute & 0xFF);
  const uint8_t hot = static_cast<uint8_t>(hot_key_attribute(attribute) & 0xFF);
  int cell = 0;
  int j = 0;
  auto next = [&](int i) -> uint8_t {
    return (text && i < limit) ? static_cast<uint8_t>(text[i]) : 0;
  };
  while (next(j) != 0 && next(j) != 0x0D) {
    uint8_t a = plain;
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
  unsigned p = 10000;
  unsigned v = value;
  while (p > 0 && maximum / p == 0) p /= 10;
  int n = 0;
  while (p > 0 && v / p == 0) {
    buffer[n++] = fill_char;
    p /= 10;
  }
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


void reset_screen_state() {
  video_segment = pc::kColourSegment;
  startup_video_mode = 0x03;
  active_page = 0;
  saved_cursor_shape = 0x0607;
  insert_mode = 0;
}

}  // namespace vx
