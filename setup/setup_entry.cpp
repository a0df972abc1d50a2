// The way into the setup console: run mode first after LOCK or an abnormal
// end, the owner's name, the title box, the password, the warnings, then
// the main menu over the setup screen until Exit.
#include "setup/setup_entry.h"

#include <charconv>
#include <cstring>

#include "records/screens_file.h"
#include "records/settings_record.h"
#include "guard/clock.h"
#include "guard/messages.h"
#include "guard/passwords.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "guard/violations.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "setup/menu.h"
#include "toolkit/input.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {
namespace {

constexpr auto kRule45 = rule_line<45>();
constexpr auto kRule35 = rule_line<35>();

constexpr CellOffset kOwnerNameAt = at(5, 17);  // 417
constexpr CellOffset kNameField = at(7, 32);    // 592
constexpr int16_t kNameWidth = kOwnerNameSize;

constexpr StaticText kOwnerNameTexts[] = {
    {kOwnerNameAt, "     Personalize your copy of Vigilox!"},
    {at(6, 17), kRule45.text},
    {at(7, 17), " Name/Company? "},
    {-1, nullptr},
};

// Every line is 35 characters: the box's full width.
constexpr char kTitleName[] = "           V i g i l o x           ";
constexpr char kTitleVersion[] = "            Version 2.0            ";
constexpr char kTitleTagline[] = "  Password guard and screen saver  ";
constexpr char kTitleCopyright[] = "  Copyright (C) 2026 Vigilox Team  ";
constexpr char kTitleLicensed[] = "           Licensed To:            ";
static_assert(sizeof kTitleName == 36 && sizeof kTitleVersion == 36 &&
              sizeof kTitleTagline == 36 && sizeof kTitleCopyright == 36 &&
              sizeof kTitleLicensed == 36);

constexpr CellOffset kTitleAt = at(9, 22);  // 742
constexpr StaticText kTitleTexts[] = {
    {kTitleAt, kTitleName},
    {at(10, 22), kTitleVersion},
    {at(11, 22), kTitleTagline},
    {at(12, 22), kTitleCopyright},
    {at(13, 22), kRule35.text},
    {at(14, 22), kTitleLicensed},
    {-1, nullptr},
};
constexpr CellOffset kTitleNameRow = at(15, 23);  // 742 + 481

constexpr CellOffset kStatusAt = at(6, 43);  // 523
constexpr StaticText kStatusTexts[] = {
    {kStatusAt, "             Last  Total "},
    {at(7, 43), " Messages     255   255  "},
    {at(8, 43), " Violations   255   255  "},
    {-1, nullptr},
};
constexpr CellOffset kNewMessagesAt = at(7, 57), kMessageTotalAt = at(7, 63);      // 617, 623
constexpr CellOffset kNewViolationsAt = at(8, 57), kViolationTotalAt = at(8, 63);  // 697, 703

constexpr CellOffset kDisplayScreenAt = at(13, 40);  // 1080
constexpr StaticText kDisplayScreenTexts[] = {
    {kDisplayScreenAt, " Current Screen:"},
    {at(15, 40), " Default Screen:"},
    {-1, nullptr},
};
constexpr CellOffset kCurrentScreenAt = at(14, 42);  // 1162
constexpr CellOffset kDefaultScreenAt = at(16, 42);  // 1322

// The setup screen: the title bar on row 0 with the date and time, the
// background pattern down to the help line.
constexpr CellOffset kBackgroundStart = at(1, 0), kBackgroundEnd = at(24, 0);
constexpr CellOffset kTitleBarText = at(0, 34);
constexpr CellOffset kTitleBarDate = at(0, 1), kTitleBarTime = at(0, 71);

// The main menu's entries the console opens on: Run Vigilox, or the
// viewer of what came in.
constexpr int16_t kRunItem = 0, kMessagesItem = 1, kViolationsItem = 2;

// A log holding more than this many records is reported at every entry.
constexpr uint16_t kLogWarning = 240;

void error_message(const char* text, BoxKind kind, uint16_t ticks) {
  message_box(text, kind, ticks, profile_state.colours.error_box, profile_state.colours.error_text);
}

bool name_is_blank() {
  for (int i = 0; i < kOwnerNameSize; ++i) {
    if (static_cast<uint8_t>(settings_state.record.owner_name[i]) >= 0x21) return false;
  }
  return true;
}

// The name's characters 0-29 and its terminator (position 30).
uint8_t name_char(int i) {
  return static_cast<uint8_t>(i < kOwnerNameSize ? settings_state.record.owner_name[i]
                                                 : settings_state.record.owner_name_end);
}

void ask_owner_name() {
  SavedRegion region;
  open_box(region, owner_name_dialog, settings_state.record.colors.entry[colour_menu_box],
           settings_state.record.colors.entry[colour_menu_text]);
  for (;;) {
    const KeyCode r =
        input_field(settings_state.record.owner_name, kNameField, kNameWidth, 1, profile_state.colours.input);
    if (r == kCancel || name_is_blank()) {
      beep(600, 6);
      error_message("You must enter your Name or Company!", kBoxTimed, 54);
      continue;
    }
    write_field_text(settings_state.record.owner_name, kOwnerNameSize, false, kNameField,
                     kNameWidth, 1, settings_state.record.colors.entry[colour_menu_text]);
    const KeyCode answer =
        message_box("Is this correct?", kBoxYesNo, 0, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
    if (!is_yes(answer)) continue;
    // The settings file is replaced whole: a failed write leaves the old
    // file in place, so the dialog simply comes again at the next start.
    if (write_header(settings_file, &settings_state.record) == -1)
      error_box("Error saving your name!");
    break;
  }
  restore_region(region);
}

void show_title_box() {
  SavedRegion region;
  open_box(region, title_box, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
  int n = kOwnerNameSize;
  while (name_char(n) < 0x21 && n > 0) --n;
  write_field_text(settings_state.record.owner_name, kOwnerNameSize, false,
                   static_cast<CellOffset>(kTitleNameRow + (15 - n / 2)),
                   static_cast<uint16_t>(n + 1), 1, profile_state.colours.dialog_data);
  delay_ticks(54);
  restore_region(region);
}

// Either stored password is still the one the guard is delivered with.
bool builtin_passwords_in_use() {
  const SettingsRecord& builtin = builtin_settings();
  return std::memcmp(settings_state.record.user_password, builtin.user_password, kPasswordSize) ==
             0 ||
         std::memcmp(settings_state.record.master_password, builtin.master_password,
                     kPasswordSize) == 0;
}

// The password asked at the gate; `failed` when it could not be checked
// (the box has said so).
PasswordCheck password_given() {
  PasswordCheck given = PasswordCheck::neither;
  if (enter_password(password_state.password_entry, 0) == kKeyEnter) {
    given = check_given_password(password_state.password_entry);
    if (given == PasswordCheck::failed) show_check_failed();
  }
  wipe_entry(password_state.password_entry, sizeof password_state.password_entry);
  return given;
}

void report_save_errors(int16_t count, const char* what, const SaveError& last) {
  if (count <= 0) return;
  char number[8] = {};
  std::to_chars(number, number + sizeof number - 1, count);
  char when[19];  // 'MM/DD/YY  HH:MM:SS' of the stamp
  std::memcpy(when, last.stamp + 5, 18);
  when[18] = '\0';
  message_box_state.text_buffer[0] = '\0';
  append_text(message_box_state.text_buffer, "There were disk errors while\rattempting to save ", kTextBufferSize);
  append_text(message_box_state.text_buffer, number, kTextBufferSize);
  append_text(message_box_state.text_buffer, what, kTextBufferSize);
  append_text(message_box_state.text_buffer, when, kTextBufferSize);
  append_text(message_box_state.text_buffer, "\r", kTextBufferSize);
  append_text(message_box_state.text_buffer, disk_error_text(last.code), kTextBufferSize);
  beep(600, 2);
  error_message(message_box_state.text_buffer, kBoxOk, 0);
}

// Letter and description of a screen choice at `at` (letter) and two
// columns on (description). 0 is the default screen; a value that names no
// screen shows only its blank description.
void show_screen_choice(uint16_t choice, CellOffset at, uint16_t attribute) {
  put_cell(at, static_cast<uint8_t>(choice), static_cast<uint8_t>(attribute));
  const CellOffset text_at = static_cast<CellOffset>(at + 2);
  if (choice == 0) {
    write_text("Default Screen", text_at, kDescriptionSize, 1, attribute);
  } else if (choice >= 'A' && choice < 'A' + kScreenCount) {
    write_field_text(screens_file_state.screen_directory.description[choice - 'A'], kDescriptionSize, false, text_at,
                     kDescriptionSize, 1, attribute);
  } else {
    write_text("", text_at, kDescriptionSize, 1, attribute);
  }
}

void show_count(uint16_t value, CellOffset at, uint16_t attribute) {
  char digits[8];
  format_number(digits, value, 260, 1, 1);
  write_text(digits, at, 3, 1, attribute);
}

}  // namespace

const BoxSpec owner_name_dialog{kOwnerNameAt, 3, 45, nullptr, kOwnerNameTexts, nullptr, nullptr};
const BoxSpec title_box{kTitleAt, 7, 35, nullptr, kTitleTexts, nullptr, nullptr};
const BoxSpec status_box{kStatusAt, 3, 25, " Status ", kStatusTexts, nullptr, nullptr};
const BoxSpec display_screen_box{kDisplayScreenAt,    4,       32,     " Display Screen ",
                                 kDisplayScreenTexts, nullptr, nullptr};

void setup_entry() {
  set_cursor(kBottomLine);
  hide_cursor();
  clear_screen(0x07);
  flush_keys();

  if (screen_state.startup_video_mode == 0x07) {
    settings_state.record.colors = monochrome_colors;
    apply_settings_colours();
  }

  int16_t first_item = kRunItem;
  if (settings_state.abnormal_end || settings_state.lock_mode) {
    const uint16_t unrecorded_before = violation_state.unrecorded_violations;
    run_mode();
    // A record that could not be saved counts as news too: the failure is
    // reported only inside the setup console, and after LOCK it would
    // otherwise never open. So does a violation the full log could not take.
    if (settings_state.record.new_violations > 0 || violation_state.violation_save_errors > 0 ||
        violation_state.unrecorded_violations > unrecorded_before) {
      first_item = kViolationsItem;
    } else if (settings_state.record.new_messages > 0 || message_state.message_save_errors > 0) {
      first_item = kMessagesItem;
    }
  }
  if (settings_state.lock_mode && first_item == kRunItem) return;

  flush_keys();
  draw_setup_background();
  owner_name_and_title();

  if (!password_state.user_password_ok && !password_state.master_password_ok) {
    const PasswordCheck given = password_given();
    if (given != PasswordCheck::user && given != PasswordCheck::master) {
      if (given == PasswordCheck::neither) {
        beep(600, 2);
        error_message("*** Access Denied ***", kBoxTimed, 54);
      }
      pc::dos_exit(0);  // the running copy stays: the next start locks again
    }
  }

  if (settings_state.abnormal_end) {
    beep(600, 2);
    error_message(
        "Vigilox terminated abnormaly\rthe last time it was used!\rPossible a system ReBoot "
        "occured!",
        kBoxOk, 0);
  }
  if (settings_state.settings_damaged) {
    settings_state.settings_damaged = false;  // said once
    beep(600, 2);
    error_message("Settings file is damaged!\rBuilt-in settings used", kBoxOk, 0);
  }
  if (settings_state.message_header.record_count > kLogWarning) {
    beep(600, 2);
    error_message(
        "Message file has exceeded 240 entries!\rNo more will be recorded after 250 "
        "max.\rRecommand deleting messages!",
        kBoxOk, 0);
    first_item = kMessagesItem;
  }
  if (settings_state.violation_header.record_count > kLogWarning) {
    beep(600, 2);
    error_message(
        "Violation file has exceeded 240 entries!\rNo more will be recorded after 250 "
        "max.\rRecommand deleting violations!",
        kBoxOk, 0);
    first_item = kViolationsItem;
  }
  if (violation_state.unrecorded_violations > 0) {
    char number[8] = {};
    std::to_chars(number, number + sizeof number - 1, violation_state.unrecorded_violations);
    message_box_state.text_buffer[0] = '\0';
    append_text(message_box_state.text_buffer, number, kTextBufferSize);
    append_text(message_box_state.text_buffer, " further violations were not recorded", kTextBufferSize);
    beep(600, 2);
    error_message(message_box_state.text_buffer, kBoxOk, 0);
    first_item = kViolationsItem;
  }
  // Once a start, so nobody keeps them by accident: four seconds, or until
  // a key is pending (the key then acts in the menu).
  if (builtin_passwords_in_use()) {
    message_box("You are using the built-in passwords!\rChange them with Change Passwords",
                kBoxTimed, 72, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
  }

  while (!menu_state.quit_requested) {
    draw_setup_background();
    disk_error_summary();
    draw_status_boxes();
    run_root_menu(main_menu, first_item);
    first_item = kRunItem;
  }
}

void owner_name_and_title() {
  if (settings_state.record.owner_name[0] == '\0') ask_owner_name();
  show_title_box();
}

void draw_setup_background() {
  const uint8_t background =
      static_cast<uint8_t>(settings_state.record.colors.entry[colour_main_background]);
  const uint16_t title = settings_state.record.colors.entry[colour_title] & 0xFF;
  clock_state.time_field_pos = -1;
  clock_state.date_field_pos = -1;
  for (int offset = kBackgroundStart; offset < kBackgroundEnd; ++offset) {
    put_cell(offset, 0xB1, background);
  }
  for (int offset = 0; offset < pc::kColumns; ++offset) {
    put_cell(offset, ' ', static_cast<uint8_t>(title));
  }
  write_text("Vigilox 2.0", kTitleBarText, 0, 1, title);
  clock_state.time_field_attr = title;
  clock_state.date_field_attr = title;
  clock_state.time_field_pos = kTitleBarTime;
  clock_state.date_field_pos = kTitleBarDate;
}

void draw_status_boxes() {
  const uint16_t box = settings_state.record.colors.entry[colour_status_box];
  const uint16_t text = settings_state.record.colors.entry[colour_status_text];
  const uint16_t data = settings_state.record.colors.entry[colour_status_data];
  draw_box(status_box, box, text);
  draw_box(display_screen_box, box, text);
  show_screen_choice(settings_state.record.current_screen, kCurrentScreenAt, data);
  show_screen_choice(settings_state.record.default_screen, kDefaultScreenAt, data);
  show_count(settings_state.record.new_messages, kNewMessagesAt, data);
  show_count(settings_state.message_header.record_count, kMessageTotalAt, data);
  show_count(settings_state.record.new_violations, kNewViolationsAt, data);
  show_count(settings_state.violation_header.record_count, kViolationTotalAt, data);
}

void disk_error_summary() {
  report_save_errors(message_state.message_save_errors,
                     " messages.\rLast error: ", message_state.last_message_error);
  report_save_errors(violation_state.violation_save_errors,
                     " violations.\rLast error: ", violation_state.last_violation_error);
}

}  // namespace vx
