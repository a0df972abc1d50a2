// Placeholder: replaced by run mode.
#include "guard/run_mode.h"

namespace vx {
DisplayScreen display_screen;
const BoxSpec siren_box{988, 1, 23, nullptr, nullptr, nullptr, nullptr};
void run_mode() {}
void run_loop() {}
int16_t handle_run_key(KeyCode) { return 0; }
void build_help_line() {}
}  // namespace vx
