// The colour chart: a box with all 256 attributes (8 rows x 32 columns;
// the right half the blinking ones), a sample line in the attribute under
// the cursor and its value. Arrows or a click move the cursor; Enter or
// Enter=Select chooses, Esc, a right click or Esc=Cancel cancels.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"

namespace vx {

constexpr CellOffset kChartOrigin = 582;                // interior: row 7, column 22
constexpr CellOffset kChartGrid = kChartOrigin + 242;   // row 10, column 24

extern const BoxSpec colour_chart_box;

// The attribute chosen (0-255) or -1. A start outside 0-255 is clamped.
int16_t colour_chart(int16_t attribute);

}  // namespace vx
