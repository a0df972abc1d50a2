// The guard program's main routine and its exit hook.
#pragma once

namespace vx {

// argv[0] is the program's own DOS path. Always returns 0.
int guard_main(int argc, char** argv);
void exit_hook();
// The guard's records, guard core and setup console back to how the
// program starts (toolkit_start resets the toolkit).
void reset_program_state();

}  // namespace vx
