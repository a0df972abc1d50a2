// Placeholder: replaced by the dissolves and the off period.
#include "guard/transitions.h"

namespace vx {
CellOffset saver_box_pos = kSaverBoxStart;
const uint8_t saver_box_picture[kSaverRows * kSaverCols] = {};
void dissolve_in(CellOffset, int16_t, int16_t, DissolveSource) {}
void dissolve_out(CellOffset, int16_t, int16_t) {}
void off_period() {}
void move_saver_box() {}
void draw_saver_box(CellOffset) {}
}  // namespace vx
