/*
 * Lets the user pick a text attribute from a grid in a pop-up box. The cursor's column x and row y
 * are the working state: each move recomputes the attribute as 8 * x + y, and the next round shows
 * it as the value, the sample line and the cursor block. Both ways out put the saved screen area
 * back.
 */
#include "toolkit/colour_chart.h"

#include <algorithm>

#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

// The literal is split because B is a hex digit: joined up, the escape before Blinking would
// swallow it. The 16 characters span grid columns 16 to 31, the attributes from 128 up.
const char kBracket[] = "\xDA\xC4\xC4\xC4" "Blinking" "\xC4\xC4\xC4\xBF";
constexpr auto kRule = rule_line<36>();
static_assert(sizeof kBracket - 1 == 16);

const StaticText kTexts[] = {
    {at(9, 40), kBracket},     // 760
    {at(18, 22), kRule.text},  // 1462
    {at(19, 23), "Arrows"},    // 1543
    {-1, nullptr},
};

const HotItem kButtons[] = {
    {at(19, 30), "~<Esc=Cancel~>", kCancel},      // 1550
    {at(19, 44), "~<Enter=Select~>", kKeyEnter},  // 1564
    {-1, nullptr, kNoKey},
};

const char kSample[] = "..........Color Sample..........";

int grid_cell(int x, int y) { return kChartGrid + pc::kColumns * y + x; }

// The value's digits and the sample line, inside the box's first rows.
constexpr CellOffset kValueAt = kChartOrigin + 2;
constexpr CellOffset kSampleAt = kChartOrigin + pc::kColumns + 2;

// Bit 7 is masked off so that only the cursor blinks: column 16, row 0 stands for 128 but is drawn
// in 0.
void draw_square(int x, int y) {
  put_cell(grid_cell(x, y), 0xFE, static_cast<uint8_t>((kGridRows * x + y) & 0x7F));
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
  for (int y = 0; y < kGridRows; ++y) {
    for (int x = 0; x < kGridColumns; ++x) draw_square(x, y);
  }
  // 31 starts at column 3, row 7; kNoColour (-1) starts at 0.
  int a = std::clamp<int>(attribute, 0, 255);
  int x = a / kGridRows, y = a % kGridRows;
  for (;;) {
    char digits[6];
    format_number(digits, static_cast<uint16_t>(a), 256, 1, 1);
    write_text(digits, kValueAt, 3, 1, data);
    write_text(kSample, kSampleAt, 32, 1, static_cast<uint16_t>(a));
    put_cell(grid_cell(x, y), 0xDB, static_cast<uint8_t>(a | 0x80));
    KeyCode key = wait_input();
    if (key == kClick) {
      KeyCode k = item_at_mouse(kButtons);
      const int row = input_state.mouse_row - kGridRow,
                column = input_state.mouse_col - kGridColumn;
      if (k != kNoKey) {
        key = k;
      } else if (row >= 0 && row < kGridRows && column >= 0 && column < kGridColumns) {
        // The old square must be redrawn while x and y still point at it.
        draw_square(x, y);
        x = column;
        y = row;
      }
    }
    // Takes the cursor block off before an arrow changes x and y.
    draw_square(x, y);
    flash_item(kButtons, key, box);
    if (key == kCancel) {
      restore_region(region);
      return kNoColour;
    }
    if (key == kKeyEnter) {
      restore_region(region);
      return static_cast<int16_t>(kGridRows * x + y);
    }
    switch (key) {
      case kKeyLeft: x = std::max(x - 1, 0); break;
      case kKeyRight:
        x = std::min(x + 1, kGridColumns - 1);
        break;
      case kKeyUp: y = std::max(y - 1, 0); break;
      case kKeyDown:
        y = std::min(y + 1, kGridRows - 1);
        break;
      default: break;
    }
    a = kGridRows * x + y;
  }
}

}  // namespace vx
