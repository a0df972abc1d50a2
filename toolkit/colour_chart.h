// The colour chart: a box with all 256 attributes (8 rows x 32 columns;
// the right half the blinking ones), a sample line in the attribute under
// the cursor and its value. Arrows or a click move the cursor; Enter or
// Enter=Select chooses, Esc, a right click or Esc=Cancel cancels.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"

namespace vx {

constexpr CellOffset kChartOrigin = at(7, 22);  // 582: the interior's top-left cell
constexpr int kGridRow = 10, kGridColumn = 24, kGridRows = 8, kGridColumns = 32;
constexpr CellOffset kChartGrid = at(kGridRow, kGridColumn);  // 824: attribute 0

extern const BoxSpec colour_chart_box;

// The attribute chosen (0-255) or kNoColour. A start outside 0-255 is
// clamped.
constexpr int16_t kNoColour = -1;
int16_t colour_chart(int16_t attribute);

}  // namespace vx
