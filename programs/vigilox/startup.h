// The guard program's main routine and its exit hook.
#pragma once

namespace vx {

// The start-up every run of the guard begins with, guard_main and the
// tests alike: the toolkit with the guard's profile, the hooks (the polls
// between ticks prove the password check first), the colours of the
// settings record held, the tick handler on the timer, the program's own
// DOS path, the video state and the clock. It works on the guard's modules
// as they are: guard_main resets them first, a test may have prepared
// them. No exit hook yet.
void guard_start(const char* program_path);
// argv[0] is the program's own DOS path. Always returns 0.
int guard_main(int argc, char** argv);
void exit_hook();
// The guard's records, guard core and setup console back to how the
// program starts (toolkit_start resets the toolkit).
void reset_program_state();

}  // namespace vx
