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

namespace vx {

extern uint8_t password_entry[kPasswordSize];
extern uint8_t password_confirm[kPasswordSize];
extern int16_t user_password_ok;
extern int16_t master_password_ok;

extern const BoxSpec password_dialog;

// 13 (Enter) with the shifted form in `buffer`, or -1 (Esc, right click,
// 20 s without a key) with 25 blanks there.
int16_t enter_password(uint8_t* buffer, int16_t caption);
// 1 when equal under the case rule, 0 when not. n = 4 compares plain
// command-line words; n = 25 compares a shifted entry with a shifted
// entry, or with a stored field (hashed or older shifted form) in b; -1
// then when the hash could not be computed (out of memory).
int16_t compare_password(const uint8_t* a, const uint8_t* b, int16_t n);
// A shifted entry against both passwords: 1 the user's, 2 the master's,
// 0 neither, -1 a check could not be computed, so no answer: such an
// entry is never a wrong password.
int16_t check_password(const uint8_t* entry);
// The box for -1: "Password check failed!" / "Not enough memory", 54 ticks.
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
