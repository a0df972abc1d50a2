#include "toolkit/menu_engine.h"

#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

constexpr uint8_t kShadow = 0x07;
constexpr uint8_t kHorizontal = 0xC4;

void frame_line(int p, int width, uint8_t left, uint8_t right, uint8_t attribute) {
  put_cell(p - 1, left, attribute);
  for (int i = 0; i < width; ++i) put_cell(p + i, kHorizontal, attribute);
  put_cell(p + width, right, attribute);
}

}  // namespace

int16_t step_entry(int16_t count, int16_t index, int16_t direction) {
  if (count <= 0 || index < 0 || index >= count) return 0;
  if (direction >= 0) return static_cast<int16_t>(index + 1 < count ? index + 1 : 0);
  return static_cast<int16_t>(index > 0 ? index - 1 : count - 1);
}

bool click_on_entry(CellOffset at, const char* text) {
  if (at < 0 || at / 80 != mouse_row) return false;
  const int column = at % 80;
  return mouse_col >= column && mouse_col <= column + visible_width(text) - 1;
}

void draw_entry_frame(CellOffset origin, int width, const int* rows, int count, uint16_t attribute) {
  const auto attr = static_cast<uint8_t>(attribute);
  frame_line(origin - 80, width, 0xDA, 0xBF, attr);
  int p = origin;
  int previous = count > 0 ? rows[0] : origin / 80;
  for (int i = 0; i < count; ++i) {
    if (rows[i] > previous + 1) {
      frame_line(p, width, 0xC3, 0xB4, attr);
      put_attribute(p + width + 1, kShadow);
      p += 80;
    }
    put_cell(p - 1, 0xB3, attr);
    put_cell(p + width, 0xB3, attr);
    put_attribute(p + width + 1, kShadow);
    p += 80;
    previous = rows[i];
  }
  frame_line(p, width, 0xC0, 0xD9, attr);
  put_attribute(p + width + 1, kShadow);
  for (int i = 0; i < width + 2; ++i) put_attribute(p + 80 + i, kShadow);
}

}  // namespace vx
