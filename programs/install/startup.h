// The installer's main routine and its exit hook.
#pragma once

namespace vx::install {

// argv[0] is the installer's own DOS path, whose drive and directory are
// the source of the installation. Always ends with exit code 0.
int installer_main(int argc, char** argv);
void exit_hook();

}  // namespace vx::install
