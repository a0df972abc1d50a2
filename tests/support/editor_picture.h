// Helpers of the editor's tool tests: a picture literal painted into the
// picture being edited, and the arrow keys that walk the cursor from one
// cell to another.
#pragma once

#include <cstdint>
#include <string_view>

#include "editor/state.h"
#include "pc/headless/headless_host.h"
#include "pc/keymap.h"
#include "support/screen_picture.h"

namespace vxtest {

// Writes the picture's characters into edit_screen from (row, column) on,
// in `attribute`; spaces are written as blanks too.
inline void paint(int row, int column, std::string_view picture, uint8_t attribute = 0x07) {
  const std::vector<std::string> rows = picture_rows(picture);
  for (size_t r = 0; r < rows.size(); ++r) {
    for (size_t c = 0; c < rows[r].size(); ++c) {
      const int y = row + static_cast<int>(r), x = column + static_cast<int>(c);
      if (y < 24 && x < 80) {
        vx::paint::editor_state.edit_screen.cells[y * 80 + x] =
            static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(rows[r][c]));
      }
    }
  }
}

// Arrow keys from (row, column) to (to_row, to_column): rows first.
inline pc::HeadlessHost& walk(pc::HeadlessHost& host, int row, int column, int to_row, int to_column) {
  for (; row < to_row; ++row) host.key(pc::keys::kDown);
  for (; row > to_row; --row) host.key(pc::keys::kUp);
  for (; column < to_column; ++column) host.key(pc::keys::kRight);
  for (; column > to_column; --column) host.key(pc::keys::kLeft);
  return host;
}

// A key that flashes its hot item: the script holds the next key back
// until the 4-tick flash is over (else the keys typed meanwhile fill the
// 15-key buffer and the rest are dropped, as on a PC).
inline pc::HeadlessHost& item_key(pc::HeadlessHost& host, uint16_t key) {
  return host.key(key).wait_ticks(5);
}

// The cursor of the editor at a cell.
inline void place_cursor(int row, int column) {
  vx::paint::editor_state.cursor_row = static_cast<int16_t>(row);
  vx::paint::editor_state.cursor_column = static_cast<int16_t>(column);
}

}  // namespace vxtest
