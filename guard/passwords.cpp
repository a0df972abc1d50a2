// Passwords: the dialog and the comparison under the case rule.
#include "guard/passwords.h"

#include <cstring>

#include "pc/pc.h"
#include "records/password_field.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"
#include "toolkit/screen.h"

namespace vx {

PasswordState password_state;

const BoxSpec password_dialog{at(10, 26), 2, 27, nullptr, nullptr, nullptr, nullptr};  // 826

namespace {

constexpr CellOffset kCaptionAt = at(10, 27);  // 827
constexpr CellOffset kFieldAt = at(11, 26);    // 906
// The line input edits 25 characters; the 26th byte is the terminator.
constexpr int kEditSize = kPasswordSize + 1;

const char* const captions[] = {
    "Enter Password?    ",
    "Enter New Password?",
    "Re-Enter Password? ",
};

bool blank_or_nul(uint8_t c) { return c == ' ' || c == 0; }

// One position of the shifted form back to its character, folded to upper
// case.
uint8_t folded(uint8_t stored, int position) {
  uint8_t x = stored;
  if (x != ' ') x = static_cast<uint8_t>(x + position);
  if (x >= 'a' && x <= 'z') x = static_cast<uint8_t>(x & 0xDF);
  return x;
}

}  // namespace

KeyCode enter_password(uint8_t* buffer, int16_t caption) {
  if (caption < 0 || caption > 2) caption = 0;
  SavedRegion region;
  open_box(region, password_dialog, profile_state.colours.dialog_box, profile_state.colours.dialog_text);
  write_text(captions[caption], kCaptionAt, 20, 1, profile_state.colours.dialog_text);
  pc::keyboard_drop_paste();  // a paste from before the dialog does not run into it

  std::memset(buffer, ' ', kPasswordSize);
  std::memset(message_box_state.text_buffer, 0, kEditSize);
  const KeyCode result = input_field(message_box_state.text_buffer, kFieldAt, kPasswordSize, 0, profile_state.colours.input);
  if (result == kKeyEnter) {
    for (int j = 0; j < kPasswordSize; ++j) {
      const auto c = static_cast<uint8_t>(message_box_state.text_buffer[j]);
      if (!blank_or_nul(c)) buffer[j] = static_cast<uint8_t>(c - j);
    }
  }
  wipe_entry(message_box_state.text_buffer, kEditSize);
  pc::keyboard_drop_paste();  // nor the rest of one into what follows
  restore_region(region);
  return result;
}

int16_t compare_password(const uint8_t* a, const uint8_t* b, int16_t n) {
  if (!a || !b || n <= 0) return 0;
  const bool exact = settings_state.record.case_sensitive == 1;
  if (n == kPasswordSize) {
    // A typed entry never starts with the marker: a hashed field is the
    // stored side, whichever argument it came in.
    const bool a_hashed = a[0] == kHashedMarker, b_hashed = b[0] == kHashedMarker;
    if (a_hashed != b_hashed) {
      return static_cast<int16_t>(hashed_field_matches(a_hashed ? a : b, a_hashed ? b : a, exact));
    }
  }
  for (int i = 0; i < n; ++i) {
    if (exact ? a[i] != b[i] : folded(a[i], i) != folded(b[i], i)) return 0;
  }
  return 1;
}

PasswordCheck check_password(const uint8_t* entry) {
  ensure_password_checks();  // typed ahead of the first poll, say
  const int16_t user = compare_password(entry, settings_state.record.user_password, kPasswordSize);
  if (user == 1) return PasswordCheck::user;
  const int16_t master =
      compare_password(entry, settings_state.record.master_password, kPasswordSize);
  if (master == 1) return PasswordCheck::master;
  return user == -1 || master == -1 ? PasswordCheck::failed : PasswordCheck::neither;
}

PasswordCheck check_given_password(const uint8_t* entry) {
  const PasswordCheck given = check_password(entry);
  if (given == PasswordCheck::user) password_state.user_password_ok = true;
  if (given == PasswordCheck::master) password_state.master_password_ok = true;
  return given;
}

void show_check_failed() {
  message_box("Password check failed!\rNot enough memory", kBoxTimed, 54, profile_state.colours.error_box,
              profile_state.colours.error_text);
}

[[gnu::hot]] void ensure_password_checks() {
  if (password_state.checks_proved) return;
  password_state.checks_proved = true;  // the memory box waits, and its waits poll here
  if (!prepare_password_hashing()) memory_error();
}

void reset_password_state() { password_state = {}; }

}  // namespace vx
