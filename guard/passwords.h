// Passwords: the dialog and the comparison under the case rule.
//
// A typed entry is kept in the position-shifted form (character c at
// position i as c - i, blanks for blanks and the unused rest). The two
// settings fields hold the hashed form: byte 0 = 01h, bytes 1-8 a random
// salt, bytes 9-16 the Argon2id hash of the password as typed, bytes
// 17-24 that of the password with a-z folded to A-Z. A field without the
// marker is read in the older shifted form.
#pragma once

#include <cstdint>

#include "guard/settings.h"
#include "records/password_field.h"
#include "toolkit/boxes.h"
#include "toolkit/keys.h"

namespace vx {

struct PasswordState {
  // Typed entries in the shifted form; wiped as soon as they are used.
  uint8_t password_entry[kPasswordSize] = {};
  uint8_t password_confirm[kPasswordSize] = {};
  // Given since the setup console opened or run mode ended.
  bool user_password_ok = false;
  bool master_password_ok = false;
  // A password check has been computed once (the memory it needs is there).
  bool checks_proved = false;
};
extern PasswordState password_state;

extern const BoxSpec password_dialog;

// kKeyEnter with the shifted form in `buffer`, or kCancel (Esc, right
// click, 20 s without a key) with 25 blanks there.
KeyCode enter_password(uint8_t* buffer, int16_t caption);
// 1 when equal under the case rule, 0 when not. n = 4 compares plain
// command-line words; n = 25 compares a shifted entry with a shifted
// entry, or with a stored field (hashed or older shifted form) in b; -1
// then when the hash could not be computed (out of memory).
int16_t compare_password(const uint8_t* a, const uint8_t* b, int16_t n);
// Which password a shifted entry is. `failed`: a check could not be
// computed, so no answer: such an entry is never a wrong password.
enum class PasswordCheck : int16_t { neither, user, master, failed };
PasswordCheck check_password(const uint8_t* entry);
// check_password, with the password it found noted as given
// (user_password_ok or master_password_ok).
PasswordCheck check_given_password(const uint8_t* entry);
// The box for `failed`: "Password check failed!" / "Not enough memory", 54
// ticks.
void show_check_failed();
// Proves once that a password check can be computed, taking the memory
// each later check uses; ends the program with the memory box when it
// cannot, so a lock never starts that could not let its owner in. Called
// before every lock, before every check and from the poll between ticks
// (the console draws its first screen first); a flag test after the first.
void ensure_password_checks();

// Entries wiped, neither password given yet (start-up state).
void reset_password_state();

}  // namespace vx
