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
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

DisplayScreen display_screen = default_display_screen();
int16_t wrong_in_a_row = 0;

namespace {

constexpr StaticText kSirenTexts[] = {{988, " *** Access Denied *** "}, {-1, nullptr}};

constexpr CellOffset kHelpRow = 1920;

// A delay of `seconds` in ticks of the software clock (18 a second), kept
// inside the 16-bit tick count.
uint16_t seconds_to_ticks(uint16_t seconds) {
  return static_cast<uint16_t>(std::min<uint32_t>(uint32_t{seconds} * 18u, 0xFFFFu));
}

void put_help_text(const char* text, int column, uint16_t attribute) {
  for (int i = 0; text[i] != '\0' && column + i < 80; ++i) {
    display_screen.cells[kHelpRow + column + i] =
        static_cast<uint16_t>(attribute << 8 | static_cast<uint8_t>(text[i]));
  }
}

// Loads the chosen screen into the display buffer. Only a whole record is
// taken: a failed or short read leaves the buffer as it was.
void load_display_screen() {
  if (settings.current_screen > 64) {
    ScreenRecord record;
    const int got = read_screen(static_cast<uint16_t>(settings.current_screen - 65), record);
    if (got != static_cast<int>(sizeof(ScreenRecord))) {
      beep(600, 2);
      error_box("Disk error!\rUsing default display screen\rContinuing...");
      return;
    }
    display_screen.header = record.header;
    std::memcpy(display_screen.cells, record.cells, sizeof record.cells);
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
  const int row = box.origin / 80, column = box.origin % 80;
  return {row - 1, column - 1, row + box.height + 1, column + box.width + 1};
}

bool field_under(CellOffset pos, const Area& area) {
  if (pos < 0) return false;
  const int row = pos / 80, column = pos % 80;
  return row >= area.top && row <= area.bottom && column + 7 >= area.left && column <= area.right;
}

// Switches off a live field that lies under a box, so the clock never
// writes into the box; fields elsewhere keep running.
void fields_off_under(const Area& area) {
  if (field_under(time_field_pos, area)) time_field_pos = -1;
  if (field_under(date_field_pos, area)) date_field_pos = -1;
}

// For the time a dialog is open: the fields under it are off, and come
// back when it has closed.
class FieldsOffUnder {
 public:
  explicit FieldsOffUnder(const BoxSpec& box) : time_(time_field_pos), date_(date_field_pos) {
    fields_off_under(area_of(box));
  }
  ~FieldsOffUnder() {
    time_field_pos = time_;
    date_field_pos = date_;
  }
  FieldsOffUnder(const FieldsOffUnder&) = delete;
  FieldsOffUnder& operator=(const FieldsOffUnder&) = delete;

 private:
  CellOffset time_, date_;
};

// The siren with its box; the box stands the longer of `hold` (whatever
// is typed) and the siren time (a key ends what is left of it).
void start_siren(uint16_t hold) {
  siren_elapsed_seconds = 0;
  pc::port_out(pc::kPortPitControl, pc::kPitChannel2SquareWave);
  pc::port_out(pc::kPortSpeaker, static_cast<uint8_t>(pc::port_in(pc::kPortSpeaker) | pc::kSpeakerOn));
  siren_sounding = 1;
  // The box stays until the display screen is drawn again, which sets
  // the fields anew.
  fields_off_under(area_of(siren_box));
  draw_box(siren_box, profile_state.colours.error_box, profile_state.colours.error_text);
  hold_then_delay(hold, seconds_to_ticks(settings.siren_time));
}

void stop_siren() {
  siren_sounding = 0;
  pc::port_out(pc::kPortSpeaker, static_cast<uint8_t>(pc::port_in(pc::kPortSpeaker) & ~pc::kSpeakerOn));
  siren_elapsed_seconds = 0;
}

void show_display_screen() {
  dissolve_in(0, 25, 80, DissolveSource::display_screen);
  time_field_attr = display_screen.header.time_attr;
  date_field_attr = display_screen.header.date_attr;
  time_field_pos = display_screen.header.time_pos;
  date_field_pos = display_screen.header.date_pos;
}

void blank_display_screen() {
  time_field_pos = -1;
  date_field_pos = -1;
  dissolve_out(0, 25, 80);
  off_period();
}

}  // namespace

const BoxSpec siren_box{988, 1, 23, nullptr, kSirenTexts, nullptr, nullptr};

void run_mode() {
  ensure_password_checks();
  user_password_ok = 0;
  master_password_ok = 0;
  settings.new_messages = 0;
  settings.new_violations = 0;

  if (settings_changed == 1) {
    beep(600, 2);
    const KeyCode answer = message_box("New settings not saved!\rSave them now before running?",
                                       kBoxYesNo, 0, profile_state.colours.error_box, profile_state.colours.error_text);
    if (is_yes(answer)) save_settings();
  }

  // The running copy is this guard's own while it runs (held open and
  // locked); another live guard's copy in the same directory is left alone.
  if (!record_file_held_elsewhere(running_copy)) {
    if (write_header(running_copy, &settings) == -1) {
      error_box("Disk error!\rCurrent settings not saved\rContinuing...");
    } else {
      hold_record_file(running_copy);
    }
  }

  load_display_screen();
  build_help_line();

  flush_keys();
  time_field_pos = -1;
  date_field_pos = -1;
  run_loop();
}

// Run mode never reads the mouse: a press the driver still holds from the
// locked screen is dropped with the type-ahead, so it cannot cancel the
// password dialog or act in the console that follows.
static void drop_mouse_presses() {
  if (input_state.mouse_present != 1) return;
  uint16_t buttons = 0, x = 0, y = 0;
  pc::mouse_get_status(&buttons, &x, &y);
}

void run_loop() {
  KeyCode key = 0;
  for (;;) {
    service_midnight_reload();
    if (key == 0 && siren_sounding == 0) show_display_screen();

    delay_ticks(seconds_to_ticks(settings.on_time));

    key = 0;
    if (key_pending()) {
      key = read_key();
      flush_keys();  // type-ahead is dropped
      drop_mouse_presses();
      if (key == 27 && settings.password_log == 0) break;
      if (handle_run_key(key) == 1) break;
      continue;  // a new on-time without drawing the screen again
    }

    if (siren_sounding == 0) blank_display_screen();
  }
  if (siren_sounding == 1) stop_siren();
}

int16_t handle_run_key(KeyCode key) {
  if (key == 32 && settings.leave_messages != 0) {
    FieldsOffUnder off(message_dialog);
    message_editor();
  }
  if (key != 27 || settings.password_log == 0) return 0;

  int16_t r = -1;
  {
    FieldsOffUnder off(password_dialog);
    r = enter_password(password_entry, 0);
  }
  if (r != 13) return 0;  // cancelled or timed out: nothing is logged

  const int16_t given = check_password(password_entry);
  if (given == 1) user_password_ok = 1;
  if (given == 2) master_password_ok = 1;
  if (given > 0) {
    wrong_in_a_row = 0;
    wipe_entry(password_entry, sizeof password_entry);
    return 1;
  }
  if (given == -1) {
    // No answer is no violation: nothing is logged, the lock holds and
    // the owner can try again.
    wipe_entry(password_entry, sizeof password_entry);
    FieldsOffUnder off(layout_message("Password check failed!\rNot enough memory", kBoxTimed).box);
    show_check_failed();
    return 0;
  }

  log_violation();
  wipe_entry(password_entry, sizeof password_entry);
  if (wrong_in_a_row < INT16_MAX) ++wrong_in_a_row;
  // The guessing delay: the answer stands at least this long, whatever is
  // typed, and never shorter than it would without the delay.
  const uint16_t hold = seconds_to_ticks(guess_delay_seconds(wrong_in_a_row));
  if (settings.siren_time > 0) {
    start_siren(hold);
  } else {
    beep(600, 2);
    const char* denied = "*** Access Denied ***";
    FieldsOffUnder off(layout_message(denied, kBoxTimed).box);
    hold_message(denied, hold, 54, profile_state.colours.error_box, profile_state.colours.error_text);
  }
  return 0;
}

uint16_t guess_delay_seconds(int16_t wrong) {
  if (wrong < kFreeGuesses) return 0;
  const int doublings = wrong - kFreeGuesses;  // 0 after the third: 2 s
  return doublings >= 4 ? kMaxGuessDelay : static_cast<uint16_t>(2u << doublings);
}

void build_help_line() {
  const uint16_t attribute = settings.colors.entry[colour_display_help] & 0xFF;
  for (int column = 0; column < 80; ++column) {
    display_screen.cells[kHelpRow + column] = static_cast<uint16_t>(attribute << 8 | ' ');
  }
  put_help_text("Esc=Exit", 1, attribute);
  if (settings.leave_messages != 0) put_help_text("Space Bar=Leave message", 11, attribute);
  put_help_text("\xB3 Vigilox 2.0", 64, attribute);
}


void reset_run_mode_state() {
  display_screen = default_display_screen();
  wrong_in_a_row = 0;
}

}  // namespace vx
