#include "programs/vigilox/startup.h"

#include <cstring>

#include "guard/clock.h"
#include "guard/passwords.h"
#include "guard/settings.h"
#include "guard/violations.h"
#include "pc/pc.h"
#include "programs/vigilox/profile.h"
#include "guard/reset.h"
#include "records/record_file.h"
#include "records/screens_file.h"
#include "records/settings_check.h"
#include "setup/reset.h"
#include "setup/setup_entry.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {
namespace {

bool beep_setting() { return settings_state.record.beep_on_errors != 0; }
bool siren_on() { return clock_state.siren_sounding; }

// Reads a header into a separate buffer and takes it only when it was read
// whole, so a short or unreadable file leaves the built-in value in place.
template <class T>
bool load_header(const FileSpec& desc, T& target) {
  T buffer;
  if (read_header(desc, &buffer) == -1) return false;
  target = buffer;
  return true;
}

// A settings record is taken only when it was read whole and is plausibly
// ours. 1 taken, 0 missing or short, -1 read but damaged (or not ours).
int load_settings_record(const FileSpec& desc) {
  SettingsRecord buffer;
  if (read_header(desc, &buffer) == -1) return 0;
  if (!plausible_settings(buffer)) return -1;
  settings_state.record = buffer;
  return 1;
}

// The running copy, else the settings file, else the built-in record. A
// damaged record counts as unreadable: a record whose values nobody set
// could turn the password off or hold passwords nobody knows. A running
// copy that another live guard in this directory holds is its own, not the
// sign of a crash: this guard starts from the settings file.
void load_settings() {
  if (!record_file_held_elsewhere(running_copy) && load_settings_record(running_copy) == 1) {
    settings_state.abnormal_end = true;
    return;
  }
  settings_state.settings_damaged = load_settings_record(settings_file) == -1;
  settings_state.abnormal_end = false;
  settings_state.record.new_messages = 0;
  settings_state.record.new_violations = 0;
}

// The first command-line word: LOCK or AUTO by their first 4 letters.
void read_mode_word(int argc, char** argv) {
  if (argc < 2 || argv[1] == nullptr) return;
  uint8_t word[4] = {0, 0, 0, 0};
  const size_t length = std::strlen(argv[1]);
  if (length < 4) return;
  std::memcpy(word, argv[1], 4);
  if (compare_password(word, reinterpret_cast<const uint8_t*>("LOCK"), 4) == 1) {
    settings_state.lock_mode = true;
  } else if (compare_password(word, reinterpret_cast<const uint8_t*>("AUTO"), 4) == 1) {
    settings_state.auto_mode = true;
  }
}

// Another live guard's running copy stays.
void delete_running_copy() {
  release_record_file();
  if (record_file_held_elsewhere(running_copy)) return;
  const RecordPath path = make_record_path(running_copy);
  if (!path) return;
  uint16_t attributes = 0;
  if (pc::dos_get_attributes(path.text, &attributes) != 0) return;
  if (pc::dos_delete(path.text) != 0) error_box("Error deleting temporary settings file!");
}

// The work of the polls between ticks. Proving the password check waits for
// the first of them, so the console's first screen is not held up by it
// (a lock proves it before it starts). Once proved it stays proved for the
// run, so the later polls go straight to the midnight reload and an idle
// tick leaves the password state alone.
[[gnu::hot]] void poll_between_ticks() {
  ensure_password_checks();
  if (password_state.checks_proved) profile_state.hooks.poll = service_midnight_reload;
  service_midnight_reload();
}

}  // namespace

void exit_hook() {
  if (settings_state.settings_changed) {
    draw_setup_background();
    beep(600, 2);
    const KeyCode answer = message_box("New settings not saved!\rSave them now before exiting?",
                                       kBoxYesNo, 0, profile_state.colours.error_box, profile_state.colours.error_text);
    if (is_yes(answer)) save_settings();
  }
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  wipe_entry(password_state.password_entry, sizeof password_state.password_entry);
  wipe_entry(password_state.password_confirm, sizeof password_state.password_confirm);
  video_restore();  // mode, cursor shape, clear
  // The guard's video_restore leaves the vectors alone: put the timer tick
  // and Ctrl-Break back here, so no tick reaches the handler after the exit.
  restore_error_vectors();
}

void reset_program_state() {
  reset_screens_file_state();
  reset_guard_state();
  reset_setup_state();
}

void guard_start(const char* program_path) {
  toolkit_start(vigilox_profile);
  profile_state.hooks.beep_on_errors = beep_setting;
  profile_state.hooks.siren_sounding = siren_on;
  profile_state.hooks.poll = poll_between_ticks;
  apply_settings_colours();

  install_error_handlers(clock_tick_handler, &clock_state.old_timer_vector);
  set_program_path(program_path);
  video_init();
  read_clock();
}

int guard_main(int argc, char** argv) {
  reset_program_state();
  guard_start(argc > 0 && argv[0] ? argv[0] : "");
  pc::add_exit_hook(exit_hook);
  read_mode_word(argc, argv);

  load_header(screens_file, screens_file_state.screen_directory);
  load_header(message_log, settings_state.message_header);
  load_header(violation_log, settings_state.violation_header);
  load_unrecorded_violations();
  load_settings();
  apply_settings_colours();

  mouse_detect();
  if (settings_state.auto_mode && !settings_state.abnormal_end) pc::dos_exit(0);

  setup_entry();
  delete_running_copy();
  pc::dos_exit(0);
}

}  // namespace vx
