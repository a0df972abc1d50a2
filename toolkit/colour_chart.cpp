#include "toolkit/colour_chart.h"

#include <algorithm>

#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

const char kBracket[] = "\xDA\xC4\xC4\xC4" "Blinking" "\xC4\xC4\xC4\xBF";
constexpr auto kRule = rule_line<36>();
static_assert(sizeof kBracket - 1 == 16);

const StaticText kTexts[] = {
    {760, kBracket},
    {1462, kRule.text},
    {1543, "Arrows"},
    {-1, nullptr},
};

const HotItem kButtons[] = {
    {1550, "~<Esc=Cancel~>", -1},
    {1564, "~<Enter=Select~>", 13},
    {-1, nullptr, 0},
};

const char kSample[] = "..........Color Sample..........";

int grid_cell(int x, int y) { return kChartGrid + 80 * y + x; }

void draw_square(int x, int y) {
  put_cell(grid_cell(x, y), 0xFE, static_cast<uint8_t>((8 * x + y) & 0x7F));
}

}  // namespace

const BoxSpec colour_chart_box{kChartOrigin, 13, 36, " Color Chart ", kTexts, kButtons, nullptr};

int16_t colour_chart(int16_t attribute) {
  const bool editor = profile().chart_in_info_colour;
  const uint16_t box = editor ? profile_state.colours.info : profile_state.colours.dialog_box;
  const uint16_t text = editor ? profile_state.colours.info : profile_state.colours.dialog_text;
  const uint16_t data = editor ? profile_state.colours.info : profile_state.colours.dialog_data;
  SavedRegion region;
  open_box(region, colour_chart_box, box, text);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 32; ++x) draw_square(x, y);
  }
  int a = std::clamp<int>(attribute, 0, 255);
  int x = a / 8, y = a % 8;
  for (;;) {
    char digits[6];
    format_number(digits, static_cast<uint16_t>(a), 256, 1, 1);
    write_text(digits, kChartOrigin + 2, 3, 1, data);
    write_text(kSample, kChartOrigin + 82, 32, 1, static_cast<uint16_t>(a));
    put_cell(grid_cell(x, y), 0xDB, static_cast<uint8_t>(a | 0x80));
    KeyCode key = wait_input();
    if (key == 0) {
      KeyCode k = item_at_mouse(kButtons);
      if (k != 0) {
        key = k;
      } else if (input_state.mouse_row >= 10 && input_state.mouse_row <= 17 && input_state.mouse_col >= 24 && input_state.mouse_col <= 55) {
        draw_square(x, y);
        x = input_state.mouse_col - 24;
        y = input_state.mouse_row - 10;
      }
    }
    draw_square(x, y);
    flash_item(kButtons, key, box);
    if (key == -1) {
      restore_region(region);
      return -1;
    }
    if (key == 13) {
      restore_region(region);
      return static_cast<int16_t>(8 * x + y);
    }
    switch (key) {
      case kKeyLeft: x = std::max(x - 1, 0); break;
      case kKeyRight: x = std::min(x + 1, 31); break;
      case kKeyUp: y = std::max(y - 1, 0); break;
      case kKeyDown: y = std::min(y + 1, 7); break;
      default: break;
    }
    a = 8 * x + y;
  }
}

}  // namespace vx
