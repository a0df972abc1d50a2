// Tables of the input decoder: which terminal sequence is which PC key, and
// the BIOS word of a PC key with Shift, Ctrl or Alt held.
#pragma once

#include <cstdint>

#include "pc/term/input_decoder.h"

namespace pc::input {

// The keys that reach a program only through an escape sequence.
enum class PcKey : uint8_t {
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del,
  ShiftTab,
};

// Modifier bits, as xterm counts them in "ESC [ 1 ; m X" (m = 1 + bits).
constexpr uint8_t kShift = 1, kAlt = 2, kCtrl = 4, kMeta = 8;

// The BIOS word of a key with modifiers held. A PC keyboard reports one
// modifier: Alt before Ctrl before Shift (Meta counts as Alt).
uint16_t bios_word(PcKey key, uint8_t modifiers);

// Where a sequence form ends.
enum class Form : uint8_t {
  CsiLetter,  // ESC [ X, ESC [ 1 ; m X
  CsiNumber,  // ESC [ n ~ (also rxvt's ESC [ n $, ^, @), ESC [ n ; m ~
  Ss3,        // ESC O X
  LinuxFn,    // ESC [ [ X (Linux console F1-F5)
};

// Bit masks of the families a table entry holds for.
constexpr uint8_t family_bit(TermFamily f) { return static_cast<uint8_t>(1u << static_cast<int>(f)); }
constexpr uint8_t kAllFamilies = 0x0F;

struct KeySequence {
  Form form;
  uint8_t number;     // CsiNumber: the first parameter; otherwise 0
  char final_byte;    // the letter (CsiLetter, Ss3, LinuxFn); '~' for CsiNumber
  PcKey key;
  uint8_t modifiers;  // modifiers the sequence itself stands for
  uint8_t families;
};

// The entry of a sequence in `family`, or nullptr when none.
const KeySequence* find_sequence(TermFamily family, Form form, int number, char final_byte);

}  // namespace pc::input
