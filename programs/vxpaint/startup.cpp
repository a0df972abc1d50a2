/*
 * Starts the screen editor and takes it down again. paint_main resets the state, brings up the
 * toolkit, checks the access argument and the screens file, then runs the edit loop; its ways out
 * all go through dos_exit. exit_hook offers to save a changed picture and gives the screen back.
 */
#include "programs/vxpaint/startup.h"

#include <cstring>

#include "editor/edit_loop.h"
#include "editor/file_ops.h"
#include "editor/picture.h"
#include "editor/recovery.h"
#include "editor/screens_file_check.h"
#include "editor/state.h"
#include "pc/pc.h"
#include "programs/vxpaint/profile.h"
#include "records/record_file.h"
#include "records/screens_file.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx::paint {

namespace {

// sizeof counts the terminating zero of the token as well, hence the minus 1.
constexpr size_t kTokenLength = sizeof kAccessToken - 1;
static_assert(kTokenLength == 25);

[[noreturn]] void cannot_continue() {
  beep(600, 9);
  message_box("Can not continue without display screen file!\rExiting...", kBoxTimed, 54,
              error_colour);
  pc::dos_exit(0);
}

}  // namespace

bool access_granted(int argc, char** argv) {
  if (argc < 2 || !argv || !argv[1]) return false;
  // An argument shorter than the token already differs at its terminating zero, so nothing behind
  // it is compared.
  return std::strncmp(argv[1], kAccessToken, kTokenLength) == 0;
}

void exit_hook() {
  // The question needs the editor's screen, so it comes before video_restore clears it.
  if (editor_state.screen_changed &&
      is_yes(message_box("This screen has been changed\rSave screen befor exiting?", kBoxYesNo, 0,
                         info_colour))) {
    file_save();
  }
  video_restore();  // mode, clear, Ctrl-Break vector, cursor shape last
}

void paint_start(const char* program_path) {
  toolkit_start(vxpaint_profile);
  install_error_handlers();  // Ctrl-Break ignored, critical errors remembered
  video_init();
  // Set after toolkit_start, which resets the toolkit's state.
  profile_state.hooks.edit_status = show_field_status;
  set_program_path(program_path);
}

int paint_main(int argc, char** argv) {
  // The reset comes before exit_hook is registered, because the hook reads screen_changed.
  reset_editor_state();
  paint_start(argc > 0 && argv[0] ? argv[0] : "");
  pc::add_exit_hook(exit_hook);
  pc::set_hang_up_hook(save_recovery_file);
  clear_screen(background_colour);

  if (!access_granted(argc, argv)) {
    beep(600, 4);
    message_box("Vigilox Screen Editor\r*** Access Denied ***", kBoxTimed, 54, error_colour);
    pc::dos_exit(0);
  }
  message_box("Vigilox Screen Editor\r\rVersion 1.0", kBoxTimed, 54, info_colour);
  draw_status_line(true, 0, 0);
  mouse_detect();

  if (check_screens_file() == -1) cannot_continue();
  if (read_screen_directory(screens_file_state.screen_directory) == -1) {
    error_box("Error reading display screens list!");
    cannot_continue();
  }
  start_edit_loop();
  offer_recovery();
  run_edit_loop();
  pc::dos_exit(0);
}

}  // namespace vx::paint
