// The guard program's main routine and its exit hook.
#pragma once

namespace vx {

// argv[0] is the program's own DOS path. Always returns 0.
int guard_main(int argc, char** argv);
void exit_hook();

}  // namespace vx
