// The key vocabulary of the three programs: every KeyCode that the code
// compares against has a name here. A key is its character code, or
// 1000 + scan code for a key without one; wait_input adds kClick and
// kCancel.
#pragma once

#include "toolkit/types.h"

namespace vx {

// What wait_input gives besides keys.
constexpr KeyCode kCancel = -1;   // Esc, a right click alone, the time-out
constexpr KeyCode kClick = 0;     // a left click at mouse_row/mouse_col

// No key: a hot-key list's answer for a click on none of its items, and
// "no end key" for a wait.
constexpr KeyCode kNoKey = 0;

// Keys with a character code.
constexpr KeyCode kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27,
                  kKeySpace = 32;
// A line input clears an untouched field at a typed character from '"' on.
constexpr KeyCode kFirstClearingKey = 34;
constexpr KeyCode kLastCharacter = 255;
// What a message box answers for a click on Yes or No.
constexpr KeyCode kYes = 'Y', kNo = 'N';

// Keys without one: 1000 + scan code.
constexpr KeyCode kExtendedKey = 1000;
constexpr KeyCode kKeyShiftTab = 1015, kKeyF1 = 1059, kKeyF2 = 1060, kKeyF3 = 1061,
                  kKeyF4 = 1062, kKeyF5 = 1063, kKeyF6 = 1064, kKeyF7 = 1065, kKeyF8 = 1066,
                  kKeyF9 = 1067, kKeyF10 = 1068, kKeyHome = 1071, kKeyUp = 1072,
                  kKeyPgUp = 1073, kKeyLeft = 1075, kKeyRight = 1077, kKeyEnd = 1079,
                  kKeyDown = 1080, kKeyPgDn = 1081, kKeyIns = 1082, kKeyDel = 1083;

// Yes and No answers: the letters' codes in either case. Anything else is
// neither.
constexpr bool is_yes(KeyCode answer) { return answer == 'Y' || answer == 'y'; }
constexpr bool is_no(KeyCode answer) { return answer == 'N' || answer == 'n'; }
// A key with a character code a field can hold: Space to FFh.
constexpr bool is_character(KeyCode key) { return key >= kKeySpace && key <= kLastCharacter; }

// Control keys the editor gives a meaning (undo and redo).
constexpr KeyCode kKeyCtrlY = 25, kKeyCtrlZ = 26;

}  // namespace vx
