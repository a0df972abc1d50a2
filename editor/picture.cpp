/*
 * Writes the picture and the status row directly into screen cells. show_picture copies the
 * picture first and lays the field placeholders over it afterwards, so they never enter
 * edit_screen. Row 24 is shared: help text up to column 67, then a twelve-cell corner.
 */
#include "editor/picture.h"

#include <cstring>

#include "editor/state.h"
#include "pc/pc.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

constexpr uint8_t kLine = 0xB3;
constexpr uint8_t kSquare = 0xFE;
constexpr int kCorner = at(24, 68);  // 1988
constexpr int kSample = at(24, 71);  // 1991

void put_placeholder(int16_t at, uint16_t attribute, const char* text) {
  // A negative position means the picture has no such field.
  if (at < 0) return;
  for (int i = 0; text[i] && at + i < kPictureCells; ++i) {
    put_cell(at + i, static_cast<uint8_t>(text[i]), static_cast<uint8_t>(attribute));
  }
}

}  // namespace

void show_picture() {
  // Rows 0-23 of video memory take the picture's cells as they are.
  const ScreenRecord& picture = editor_state.edit_screen;
  // The cells already hold attribute << 8 | character, as text-mode video memory does, so they
  // need no conversion.
  std::memcpy(pc::video_memory(screen_state.video_segment), picture.cells, sizeof picture.cells);
  put_placeholder(picture.header.time_pos, picture.header.time_attr, "HH:MM pm");
  put_placeholder(picture.header.date_pos, picture.header.date_attr, "MM/DD/YY");
}

void show_help_line(const char* text, int width) {
  const auto plain = static_cast<uint8_t>(bar_colour);
  // Keeps the bar's background and replaces its foreground: bar 0x1F and hot key 4 give 0x10 + 4 =
  // 0x14.
  const auto marked = static_cast<uint8_t>(bar_colour / 16 * 16 + hot_colour);
  int i = 0;
  for (; text && text[i] && i < width && i < pc::kColumns; ++i) {
    const auto c = static_cast<uint8_t>(text[i]);
    put_cell(kPictureCells + i, c, c == '<' || c == '>' ? marked : plain);
  }
  for (; i < width && i < pc::kColumns; ++i) put_cell(kPictureCells + i, ' ', plain);
}

void draw_status_line(bool with_help, int row, int column) {
  if (with_help) show_help_line("<Esc=Menu> <F1=Key List> \xB3 Vigilox Screen Editor 1.0", kHelpWidth);
  char corner[13];
  corner[0] = static_cast<char>(kLine);
  corner[1] = screen_state.insert_mode == 1 ? 'I' : 'O';
  corner[2] = static_cast<char>(kLine);
  corner[3] = ' ';
  corner[4] = static_cast<char>(kLine);
  corner[5] = ' ';
  format_number(corner + 6, static_cast<uint16_t>(row + 1), 99, 1, 0);
  corner[8] = ':';
  format_number(corner + 9, static_cast<uint16_t>(column + 1), 99, 1, 0);
  corner[11] = ' ';
  for (int i = 0; i < 12; ++i) {
    put_cell(kCorner + i, static_cast<uint8_t>(corner[i]), static_cast<uint8_t>(bar_colour));
  }
  // Column 71 is corner[3], so this must come after the loop, which puts a blank there.
  put_cell(kSample, kSquare, static_cast<uint8_t>(text_colour));
}

}  // namespace vx::paint
