// Run mode: the running copy, the display screen and its help line, and the
// loop of on-time, off period, messages and passwords.
#include "guard/run_mode.h"

#include <algorithm>
#include <cstring>

#include "guard/clock.h"
#include "guard/messages.h"
#include "guard/passwords.h"
#include "guard/settings.h"
#include "guard/transitions.h"
#include "guard/violations.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "toolkit/input.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

RunModeState run_mode_state;

namespace {

constexpr CellOffset kSirenAt = at(12, 28);  // 988
constexpr StaticText kSirenTexts[] = {{kSirenAt, " *** Access Denied *** "}, {-1, nullptr}};

constexpr CellOffset kHelpRow = at(24, 0);
constexpr uint8_t kPortTimerControl = 0x43, kPortSpeaker = 0x61;

// A delay of `seconds` in ticks of the software clock (18 a second), kept
// inside the 16-bit tick count.
uint16_t seconds_to_ticks(uint16_t seconds) {
  return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{seconds} * 18u, 0xFFFFu));
}

void put_help_text(const char* text, int column, uint16_t attribute) {
  for (int i = 0; text[i] != '\0' && column + i < pc::kColumns; ++i) {
    run_mode_state.display_screen.cells[kHelpRow + column + i] =
        static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(text[i]));
  }
}

// Loads the chosen screen into the display buffer. Only a whole record is
// taken: a failed or short read leaves the buffer as it was.
void load_display_screen() {
  if (settings_state.record.current_screen > 64) {
    ScreenRecord record;
    const int got =
        read_screen(static_cast<uint16_t>(settings_state.record.current_screen - 65), record);
    if (got != static_cast<int>(sizeof(ScreenRecord))) {
      beep(600, 2);
      error_box("Disk error!\rUsing default display screen\rContinuing...");
      return;
    }
    run_mode_state.display_screen.header = record.header;
    std::memcpy(run_mode_state.display_screen.cells, record.cells, sizeof record.cells);
  } else {
    beep(600, 2);
    message_box("Using default display screen\rContinuing...", kBoxTimed, 54, profile_state.colours.error_box,
                profile_state.colours.error_text);
  }
}

// The cells a box covers on the screen: its frame and its shadow.
struct Area {
  int top, left, bottom, right;  // inclusive
};

Area area_of(const BoxSpec& box) {
  const int row = box.origin / pc::kColumns, column = box.origin % pc::kColumns;
  return {row - 1, column - 1, row + box.height + 1, column + box.width + 1};
}

bool field_under(CellOffset pos, const Area& area) {
  if (pos < 0) return false;
  const int row = pos / pc::kColumns, column = pos % pc::kColumns;
  return row >= area.top && row <= area.bottom && column + 7 >= area.left && column <= area.right;
}

// Switches off a live field that lies under a box, so the clock never
// writes into the box; fields elsewhere keep running.
void fields_off_under(const Area& area) {
  if (field_under(clock_state.time_field_pos, area)) clock_state.time_field_pos = -1;
  if (field_under(clock_state.date_field_pos, area)) clock_state.date_field_pos = -1;
}

// For the time a dialog is open: the fields under it are off, and come
// back when it has closed.
class FieldsOffUnder {
 public:
  explicit FieldsOffUnder(const BoxSpec& box)
      : time_(clock_state.time_field_pos), date_(clock_state.date_field_pos) {
    fields_off_under(area_of(box));
  }
  ~FieldsOffUnder() {
    clock_state.time_field_pos = time_;
    clock_state.date_field_pos = date_;
  }
  FieldsOffUnder(const FieldsOffUnder&) = delete;
  FieldsOffUnder& operator=(const FieldsOffUnder&) = delete;

 private:
  CellOffset time_, date_;
};

// The siren with its box; the box stands the longer of `hold` (whatever
// is typed) and the siren time (a key ends what is left of it).
void start_siren(uint16_t hold) {
  clock_state.siren_elapsed_seconds = 0;
  pc::port_out(kPortTimerControl, 0xB6);
  pc::port_out(kPortSpeaker, static_cast<uint8_t>(pc::port_in(kPortSpeaker) | 0x03));
  clock_state.siren_sounding = true;
  // The box stays until the display screen is drawn again, which sets
  // the fields anew.
  fields_off_under(area_of(siren_box));
  draw_box(siren_box, profile_state.colours.error_box, profile_state.colours.error_text);
  hold_then_delay(hold, seconds_to_ticks(settings_state.record.siren_time));
}

void stop_siren() {
  clock_state.siren_sounding = false;
  pc::port_out(kPortSpeaker, static_cast<uint8_t>(pc::port_in(kPortSpeaker) & 0xFC));
  clock_state.siren_elapsed_seconds = 0;
}

void show_display_screen() {
  dissolve_in(0, pc::kRows, pc::kColumns, DissolveSource::display_screen);
  clock_state.time_field_attr = run_mode_state.display_screen.header.time_attr;
  clock_state.date_field_attr = run_mode_state.display_screen.header.date_attr;
  clock_state.time_field_pos = run_mode_state.display_screen.header.time_pos;
  clock_state.date_field_pos = run_mode_state.display_screen.header.date_pos;
}

void blank_display_screen() {
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  dissolve_out(0, pc::kRows, pc::kColumns);
  off_period();
}

}  // namespace

const BoxSpec siren_box{kSirenAt, 1, 23, nullptr, kSirenTexts, nullptr, nullptr};

void run_mode() {
  ensure_password_checks();
  password_state.user_password_ok = false;
  password_state.master_password_ok = false;
  settings_state.record.new_messages = 0;
  settings_state.record.new_violations = 0;

  if (settings_state.settings_changed) {
    beep(600, 2);
    const KeyCode answer = message_box("New settings not saved!\rSave them now before running?",
                                       kBoxYesNo, 0, profile_state.colours.error_box, profile_state.colours.error_text);
    if (is_yes(answer)) save_settings();
  }

  // The running copy is this guard's own while it runs (held open and
  // locked); another live guard's copy in the same directory is left alone.
  if (!record_file_held_elsewhere(running_copy)) {
    if (write_header(running_copy, &settings_state.record) == -1) {
      error_box("Disk error!\rCurrent settings not saved\rContinuing...");
    } else {
      hold_record_file(running_copy);
    }
  }

  load_display_screen();
  build_help_line();

  flush_keys();
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  run_loop();
}

// What was typed behind the key just taken is dropped. A paste that came
// right behind a typed key stays for the dialog that key opens: the
// message editor types it, the password dialog drops it as it opens, and
// any other key leaves it to be taken (and dropped) as a paste. A paste
// whose first key was taken is dropped whole.
static void drop_type_ahead() {
  if (pc::keyboard_key_pasted()) {
    flush_keys();
  } else {
    pc::keyboard_drop_typed();
  }
}

void run_loop() {
  bool key_read = false;
  for (;;) {
    service_midnight_reload();
    if (!key_read && !clock_state.siren_sounding) show_display_screen();

    delay_ticks(seconds_to_ticks(settings_state.record.on_time));

    key_read = false;
    if (key_pending()) {
      const KeyCode key = read_key();
      key_read = true;
      // Typed keys behind the key just taken are dropped (a paste right
      // behind it stays for the dialog it opens). Run mode never reads the
      // mouse: a press the driver still holds from the locked screen, a
      // click or a button held down, is dropped with it, so it cannot
      // cancel the password dialog or act in the console that follows.
      drop_type_ahead();
      mouse_drop_presses();
      if (key == kKeyEsc && settings_state.record.password_log == 0) break;
      if (handle_run_key(key)) break;
      continue;  // a new on-time without drawing the screen again
    }

    if (!clock_state.siren_sounding) blank_display_screen();
  }
  if (clock_state.siren_sounding) stop_siren();
}

bool handle_run_key(KeyCode key) {
  if (key == kKeySpace && settings_state.record.leave_messages != 0) {
    FieldsOffUnder off(message_dialog);
    message_editor();
  }
  if (key != kKeyEsc || settings_state.record.password_log == 0) return false;

  KeyCode r = kCancel;
  {
    FieldsOffUnder off(password_dialog);
    r = enter_password(password_state.password_entry, 0);
  }
  if (r != kKeyEnter) return false;  // cancelled or timed out: nothing is logged

  const PasswordCheck given = check_given_password(password_state.password_entry);
  if (given == PasswordCheck::user || given == PasswordCheck::master) {
    run_mode_state.wrong_in_a_row = 0;
    wipe_entry(password_state.password_entry, sizeof password_state.password_entry);
    return true;
  }
  if (given == PasswordCheck::failed) {
    // No answer is no violation: nothing is logged, the lock holds and
    // the owner can try again.
    wipe_entry(password_state.password_entry, sizeof password_state.password_entry);
    FieldsOffUnder off(layout_message("Password check failed!\rNot enough memory", kBoxTimed).box);
    show_check_failed();
    return false;
  }

  log_violation();
  wipe_entry(password_state.password_entry, sizeof password_state.password_entry);
  if (run_mode_state.wrong_in_a_row < INT16_MAX) ++run_mode_state.wrong_in_a_row;
  // The guessing delay: the answer stands at least this long, whatever is
  // typed, and never shorter than it would without the delay.
  const uint16_t hold = seconds_to_ticks(guess_delay_seconds(run_mode_state.wrong_in_a_row));
  if (settings_state.record.siren_time > 0) {
    start_siren(hold);
  } else {
    beep(600, 2);
    const char* denied = "*** Access Denied ***";
    FieldsOffUnder off(layout_message(denied, kBoxTimed).box);
    hold_message(denied, hold, 54, profile_state.colours.error_box, profile_state.colours.error_text);
  }
  return false;
}

uint16_t guess_delay_seconds(int16_t wrong) {
  if (wrong < kFreeGuesses) return 0;
  const int doublings = wrong - kFreeGuesses;  // 0 after the third: 2 s
  return doublings >= 4 ? kMaxGuessDelay : static_cast<uint16_t>(2u << doublings);
}

void build_help_line() {
  const uint16_t attribute = settings_state.record.colors.entry[colour_display_help] & 0xFF;
  for (int column = 0; column < pc::kColumns; ++column) {
    run_mode_state.display_screen.cells[kHelpRow + column] =
        static_cast<uint16_t>(attribute << 8 | ' ');
  }
  put_help_text("Esc=Exit", 1, attribute);
  if (settings_state.record.leave_messages != 0)
    put_help_text("Space Bar=Leave message", 11, attribute);
  put_help_text("\xB3 Vigilox 2.0", 64, attribute);
}

void reset_run_mode_state() { run_mode_state = {}; }

}  // namespace vx
