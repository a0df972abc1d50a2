// Run mode: the locked state behind the display screen.
#pragma once

#include <cstdint>

#include "records/display_screen.h"
#include "toolkit/boxes.h"
#include "toolkit/types.h"

namespace vx {

extern DisplayScreen display_screen;

extern const BoxSpec siren_box;

void run_mode();
void run_loop();
// 1 when a correct password was entered, else 0.
int16_t handle_run_key(KeyCode key);
// Writes row 24 of display_screen.
void build_help_line();


// The display screen back to the built-in default (start-up state).
void reset_run_mode_state();

}  // namespace vx
