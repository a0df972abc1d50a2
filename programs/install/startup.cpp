#include "programs/install/startup.h"

#include "installer/flow.h"
#include "pc/pc.h"
#include "programs/install/profile.h"
#include "records/record_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx::install {

namespace {

// The source path: the drive and directory of the installer's own file.
void set_source_path(const char* program_path) {
  char drive[pc::kMaxDrive], directory[pc::kMaxDirectory];
  pc::split_path(program_path, drive, directory, nullptr, nullptr);
  installer_state.source_path[0] = '\0';
  append_text(installer_state.source_path, drive, kPathSize);
  append_text(installer_state.source_path, directory, kPathSize);
}

}  // namespace

void exit_hook() {
  // Cursor shape, the start-up mode when it was not 03h, a clear screen in
  // 07h, and the Ctrl-Break vector (the installer's profile).
  video_restore();
}

void installer_start(const char* own_path) {
  toolkit_start(install_profile);
  profile_state.hooks.ask_abort = ask_abort;
  install_error_handlers();
  video_init();
  set_source_path(own_path);
  set_program_path(own_path);  // the record file's directory: the source
}

int installer_main(int argc, char** argv) {
  reset_installer_state();
  installer_start(argc > 0 && argv[0] ? argv[0] : "");
  pc::add_exit_hook(exit_hook);
  clear_screen(background_colour);
  mouse_detect();

  install_flow();
  pc::dos_exit(0);
}

}  // namespace vx::install
