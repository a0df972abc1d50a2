// Types shared by the toolkit and the three programs.
#pragma once

#include <cstdint>

#include "pc/pc.h"

namespace vx {

// Screen position: row * 80 + column (0-1999); -1 ends position lists and
// stands for "no field".
using CellOffset = int16_t;
// The cell at a row and column of the 80x25 screen.
constexpr CellOffset at(int row, int column) {
  return static_cast<CellOffset>(row * pc::kColumns + column);
}
// A key: the character code, or 1000 + scan code for keys without one;
// wait_input adds 0 (a click) and -1 (cancel).
using KeyCode = int16_t;

}  // namespace vx
