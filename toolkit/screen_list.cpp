// The list of the screens file's descriptions (see screen_list.h).
#include "toolkit/screen_list.h"

#include "records/screens_file.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx {

namespace {

// Where the list's first description starts, from the box's interior
// origin: 2 rows down, 3 (column 0) or 33 (column 1) columns right.
constexpr int kListColumn0 = 163;
constexpr int kListColumn1 = 193;
// Two columns of 13 hold the letters: A-M on the left, N-Z on the right.
constexpr int kListRows = 13;
constexpr uint8_t kVerticalLine = 0xB3;

}  // namespace

int show_screen_list(CellOffset origin, uint16_t attribute) {
  // Fills the shared directory before any cell is drawn, so a failed read leaves no partial list
  // in the box.
  if (read_screen_directory(screens_file_state.screen_directory) == -1) {
    error_box("Error reading display screens list!");
    return -1;
  }
  const auto attr = static_cast<uint8_t>(attribute);
  for (int n = 0; n < kScreenCount; ++n) {
    const int column = n / kListRows, row = n % kListRows;
    // p is the description's first cell, with the letter two cells before it. Entry 15 falls in
    // column 1, row 2, so p is origin + 193 + 160.
    const int p = origin + (column == 0 ? kListColumn0 : kListColumn1) + pc::kColumns * row;
    put_cell(p - 2, static_cast<uint8_t>('A' + n), attr);
    put_cell(p - 1, ' ', attr);
    for (int i = 0; i < kDescriptionSize; ++i) {
      put_cell(p + i, static_cast<uint8_t>(screens_file_state.screen_directory.description[n][i]),
               attr);
    }
    if (column == 0) put_cell(p + 26, kVerticalLine, attr);
  }
  return sizeof(ScreenDirectory);
}

char screen_list_hit(CellOffset origin) {
  const int first = origin + kListColumn0;
  if (first < 0) return 0;
  const int row = input_state.mouse_row - first / pc::kColumns;
  const int p0 = first % pc::kColumns;
  if (row < 0 || row >= kListRows) return 0;
  // Runs from the letter to the last of the 25 description characters.
  if (input_state.mouse_col >= p0 - 2 && input_state.mouse_col <= p0 + 24)
    return static_cast<char>('A' + row);
  // The right column's text starts 30 cells after the left one's, so p0 + 54 is its last
  // character; the separator at p0 + 26 belongs to neither span.
  if (input_state.mouse_col >= p0 + 27 && input_state.mouse_col <= p0 + 54)
    return static_cast<char>('N' + row);
  return 0;
}

}  // namespace vx
