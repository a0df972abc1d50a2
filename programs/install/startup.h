// The installer's main routine and its exit hook.
#pragma once

namespace vx::install {

// The start-up every run of the installer begins with, installer_main and
// the tests alike: the toolkit with the installer's profile, the abort
// question's hook, the error handlers, the video state, and the source of
// the installation (the drive and directory of `own_path`, the installer's
// own DOS path) as the program's directory. It works on the installer's
// state as it is: the caller resets it first. No exit hook yet.
void installer_start(const char* own_path);
// argv[0] is the installer's own DOS path, whose drive and directory are
// the source of the installation. Always ends with exit code 0.
int installer_main(int argc, char** argv);
void exit_hook();

}  // namespace vx::install
