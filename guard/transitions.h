// Dissolves and the off period with its wandering screen-saver box.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx {

enum class DissolveSource : uint8_t { display_screen, saver_box };

constexpr CellOffset kSaverBoxStart = at(11, 22);  // 902
constexpr int kSaverRows = 6, kSaverCols = 30;

struct TransitionState {
  // Where the saver box stands (its top-left corner).
  CellOffset saver_box_pos = kSaverBoxStart;
};
extern TransitionState transition_state;

// 6 rows x 30 characters (code page 437), row-major.
extern const uint8_t saver_box_picture[kSaverRows * kSaverCols];

void dissolve_in(CellOffset origin, int16_t rows, int16_t cols, DissolveSource source);
void dissolve_out(CellOffset origin, int16_t rows, int16_t cols);
// Returns when a key is pending (not read) or the off time is over.
void off_period();
void move_saver_box();
void draw_saver_box(CellOffset at);

// The saver box back at its start (start-up state).
void reset_transition_state();

}  // namespace vx
