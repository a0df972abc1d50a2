// Run mode: the locked state behind the display screen.
#pragma once

#include <cstdint>

#include "records/display_screen.h"
#include "toolkit/boxes.h"
#include "toolkit/types.h"

namespace vx {

struct RunModeState {
  DisplayScreen display_screen = default_display_screen();
  // Wrong passwords in a row in run mode (the right one resets it). After
  // the third, the answer to each stays on the screen longer, whatever is
  // typed: 2, 4, 8, 16 and then 30 seconds.
  int16_t wrong_in_a_row = 0;
};
extern RunModeState run_mode_state;

extern const BoxSpec siren_box;

constexpr int16_t kFreeGuesses = 3;
constexpr uint16_t kMaxGuessDelay = 30;
// The extra seconds after the `wrong`-th wrong password in a row.
uint16_t guess_delay_seconds(int16_t wrong);

void run_mode();
void run_loop();
// True when a correct password was entered.
bool handle_run_key(KeyCode key);
// Writes row 24 of display_screen.
void build_help_line();

// The display screen back to the built-in default, no wrong passwords
// counted (start-up state).
void reset_run_mode_state();

}  // namespace vx
