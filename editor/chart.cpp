// The character chart (F4): all 256 characters in a box placed away from
// the cursor; Enter puts the highlighted one at the cursor. The chart
// remembers the character last highlighted, also after Esc.
#include <algorithm>

#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "toolkit/boxes.h"
#include "toolkit/input.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

// The grid shows character 32 * row + column, so its 256 cells are exactly the codes 0 to 255, and
// 'A' (65) sits in row 2, column 1.
constexpr int kGridRows = 8, kGridColumns = 32;

const HotItem kChartItems[] = {
    {at(24, 0), "~<Esc=Cancel~>", kCancel},       // 1920
    {at(24, 13), "~<Enter=Select~>", kKeyEnter},  // 1933
    {-1, nullptr, 0},
};

// The interior origin, in the quadrant diagonally opposite the cursor.
CellOffset chart_origin(int row, int column) {
  // A cursor exactly on the middle row or column counts as being in the lower or right half.
  constexpr int kMiddleRow = kPictureRows / 2, kMiddleColumn = pc::kColumns / 2;
  if (row >= kMiddleRow) return column >= kMiddleColumn ? at(1, 2) : at(1, 42);  // 82, 122
  return column >= kMiddleColumn ? at(13, 2) : at(13, 42);                        // 1042, 1082
}

}  // namespace

void character_chart() {
  const CellOffset origin = chart_origin(editor_state.cursor_row, editor_state.cursor_column);
  const CellOffset grid = static_cast<CellOffset>(origin + at(1, 2));  // 82
  const BoxSpec box{origin, 9, 36, " Character Chart ", nullptr, nullptr, nullptr};
  SavedRegion region;
  open_box(region, box, info_colour);
  const auto plain = static_cast<uint8_t>(info_colour);
  for (int i = 0; i < kGridRows; ++i) {
    for (int j = 0; j < kGridColumns; ++j) {
      put_cell(grid + pc::kColumns * i + j, static_cast<uint8_t>(kGridColumns * i + j), plain);
    }
  }
  write_text("~<Esc=Cancel~> ~<Enter=Select~> Select a character to place at cursor position",
             kBottomLine, kHelpWidth, 1, bar_colour);
  set_cursor(static_cast<CellOffset>(cursor_cell()));
  // Dividing by 16 and multiplying back keeps only the background half of a colour: 17h gives 10h,
  // to which the hot foreground is added.
  const auto shown = static_cast<uint16_t>(info_colour / 16 * 16 + hot_colour);
  const auto marked = static_cast<uint8_t>((select_colour / 16 * 16 + hot_colour) | 0x80);
  // A reference into the shared state, so each pass of the loop below stores the highlight at
  // once.
  int16_t& last_char = editor_state.last_char;
  // The mask keeps the start inside the grid whatever is stored; 200 gives row 6, column 8.
  const int start = last_char & 0xFF;
  int i = start / kGridColumns, j = start % kGridColumns;
  KeyCode key;
  for (;;) {
    const auto character = static_cast<uint8_t>(kGridColumns * i + j);
    char digits[6];
    format_number(digits, character, 256, 1, 1);
    write_text(digits, static_cast<CellOffset>(origin + 2), 3, 1, shown);
    put_cell(origin + 6, character, static_cast<uint8_t>(shown));
    put_cell(grid + pc::kColumns * i + j, character, marked);
    key = wait_input();
    // The highlight is taken off before i and j change, as the old position is lost afterwards.
    put_cell(grid + pc::kColumns * i + j, character, plain);
    if (key == kClick) {
      key = item_at_mouse(kChartItems);
      // Turns screen coordinates into grid ones. With the origin at 82 the grid starts at 164, row
      // 2, column 4, so a click at row 4, column 5 gives r 2, c 1, which is character 65. Clicks
      // outside leave the highlight alone.
      const int r = input_state.mouse_row - grid / pc::kColumns, c = input_state.mouse_col - grid % pc::kColumns;
      if (key == kClick && r >= 0 && r < kGridRows && c >= 0 && c < kGridColumns) {
        i = r;
        j = c;
      }
    }
    flash_item(kChartItems, key, info_colour);
    switch (key) {
      // The arrows stop at the grid's edges and do not wrap.
      case kKeyUp: i = std::max(i - 1, 0); break;
      case kKeyDown: i = std::min(i + 1, kGridRows - 1); break;
      case kKeyLeft: j = std::max(j - 1, 0); break;
      case kKeyRight: j = std::min(j + 1, kGridColumns - 1); break;
      default: break;
    }
    last_char = static_cast<int16_t>(kGridColumns * i + j);
    if (key == kCancel || key == kKeyEnter) break;
  }
  restore_region(region);
  const int cell = cursor_cell();
  if (key == kKeyEnter && cell >= 0 && cell < kPictureCells) {
    editor_state.screen_changed = true;
    // The loop left last_char between 0 and 255, so it cannot spill into the colour byte: colour
    // 1Eh and character 41h make 1E41h.
    editor_state.edit_screen.cells[cell] =
        static_cast<uint16_t>(static_cast<uint8_t>(text_colour) << 8 | last_char);
  }
  show_picture();
}

}  // namespace vx::paint
