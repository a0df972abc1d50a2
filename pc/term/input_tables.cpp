#include "pc/term/input_tables.h"

#include <iterator>

namespace pc::input {
namespace {

// Scan codes of each key: plain (Shift gives the same), with Ctrl, with Alt.
struct Scans {
  uint8_t plain, ctrl, alt, shift;
};
constexpr Scans kScans[] = {
    {0x3B, 0x5E, 0x68, 0x54}, {0x3C, 0x5F, 0x69, 0x55}, {0x3D, 0x60, 0x6A, 0x56},  // F1-F3
    {0x3E, 0x61, 0x6B, 0x57}, {0x3F, 0x62, 0x6C, 0x58}, {0x40, 0x63, 0x6D, 0x59},  // F4-F6
    {0x41, 0x64, 0x6E, 0x5A}, {0x42, 0x65, 0x6F, 0x5B}, {0x43, 0x66, 0x70, 0x5C},  // F7-F9
    {0x44, 0x67, 0x71, 0x5D}, {0x85, 0x89, 0x8B, 0x87}, {0x86, 0x8A, 0x8C, 0x88},  // F10-F12
    {0x47, 0x77, 0x97, 0x47}, {0x48, 0x8D, 0x98, 0x48}, {0x49, 0x84, 0x99, 0x49},  // Home Up PgUp
    {0x4B, 0x73, 0x9B, 0x4B}, {0x4D, 0x74, 0x9D, 0x4D}, {0x4F, 0x75, 0x9F, 0x4F},  // Left Right End
    {0x50, 0x91, 0xA0, 0x50}, {0x51, 0x76, 0xA1, 0x51}, {0x52, 0x92, 0xA2, 0x52},  // Down PgDn Ins
    {0x53, 0x93, 0xA3, 0x53}, {0x0F, 0x0F, 0x0F, 0x0F},                             // Del Shift+Tab
};
static_assert(std::size(kScans) == static_cast<size_t>(PcKey::ShiftTab) + 1);

constexpr uint8_t kAll = kAllFamilies;
constexpr uint8_t kRxvtLinux = family_bit(TermFamily::Rxvt) | family_bit(TermFamily::Linux);

using enum PcKey;
using enum Form;

// Every form any of the families sends. Forms that mean different keys in
// different families carry the families they hold for.
constexpr KeySequence kSequences[] = {
    // Cursor keys: normal (ESC [ A) and application (ESC O A) forms.
    {CsiLetter, 0, 'A', Up, 0, kAll},
    {CsiLetter, 0, 'B', Down, 0, kAll},
    {CsiLetter, 0, 'C', Right, 0, kAll},
    {CsiLetter, 0, 'D', Left, 0, kAll},
    {CsiLetter, 0, 'H', Home, 0, kAll},
    {CsiLetter, 0, 'F', End, 0, kAll},
    {CsiLetter, 0, 'Z', ShiftTab, 0, kAll},
    {CsiLetter, 0, 'P', F1, 0, kAll},  // xterm sends these with a modifier only
    {CsiLetter, 0, 'Q', F2, 0, kAll},
    {CsiLetter, 0, 'R', F3, 0, kAll},
    {CsiLetter, 0, 'S', F4, 0, kAll},
    {CsiLetter, 0, 'a', Up, kShift, kAll},  // rxvt: Shift+cursor keys
    {CsiLetter, 0, 'b', Down, kShift, kAll},
    {CsiLetter, 0, 'c', Right, kShift, kAll},
    {CsiLetter, 0, 'd', Left, kShift, kAll},
    {Ss3, 0, 'A', Up, 0, kAll},
    {Ss3, 0, 'B', Down, 0, kAll},
    {Ss3, 0, 'C', Right, 0, kAll},
    {Ss3, 0, 'D', Left, 0, kAll},
    {Ss3, 0, 'H', Home, 0, kAll},
    {Ss3, 0, 'F', End, 0, kAll},
    {Ss3, 0, 'P', F1, 0, kAll},
    {Ss3, 0, 'Q', F2, 0, kAll},
    {Ss3, 0, 'R', F3, 0, kAll},
    {Ss3, 0, 'S', F4, 0, kAll},
    {Ss3, 0, 'a', Up, kCtrl, kAll},  // rxvt: Ctrl+cursor keys
    {Ss3, 0, 'b', Down, kCtrl, kAll},
    {Ss3, 0, 'c', Right, kCtrl, kAll},
    {Ss3, 0, 'd', Left, kCtrl, kAll},
    // Linux console F1-F5.
    {LinuxFn, 0, 'A', F1, 0, kAll},
    {LinuxFn, 0, 'B', F2, 0, kAll},
    {LinuxFn, 0, 'C', F3, 0, kAll},
    {LinuxFn, 0, 'D', F4, 0, kAll},
    {LinuxFn, 0, 'E', F5, 0, kAll},
    // The editing keys: 1/4 (Linux, screen, xterm's VT220 keys) and 7/8
    // (rxvt) are Home and End.
    {CsiNumber, 1, '~', Home, 0, kAll},
    {CsiNumber, 2, '~', Ins, 0, kAll},
    {CsiNumber, 3, '~', Del, 0, kAll},
    {CsiNumber, 4, '~', End, 0, kAll},
    {CsiNumber, 5, '~', PgUp, 0, kAll},
    {CsiNumber, 6, '~', PgDn, 0, kAll},
    {CsiNumber, 7, '~', Home, 0, kAll},
    {CsiNumber, 8, '~', End, 0, kAll},
    {CsiNumber, 11, '~', F1, 0, kAll},
    {CsiNumber, 12, '~', F2, 0, kAll},
    {CsiNumber, 13, '~', F3, 0, kAll},
    {CsiNumber, 14, '~', F4, 0, kAll},
    {CsiNumber, 15, '~', F5, 0, kAll},
    {CsiNumber, 17, '~', F6, 0, kAll},
    {CsiNumber, 18, '~', F7, 0, kAll},
    {CsiNumber, 19, '~', F8, 0, kAll},
    {CsiNumber, 20, '~', F9, 0, kAll},
    {CsiNumber, 21, '~', F10, 0, kAll},
    {CsiNumber, 23, '~', F11, 0, kAll},
    {CsiNumber, 24, '~', F12, 0, kAll},
    // rxvt and the Linux console send Shift+F3 to Shift+F10 as F13-F20
    // (their Shift+F1 and Shift+F2 are F11 and F12); in xterm these are
    // keys the PC does not have.
    {CsiNumber, 25, '~', F3, kShift, kRxvtLinux},
    {CsiNumber, 26, '~', F4, kShift, kRxvtLinux},
    {CsiNumber, 28, '~', F5, kShift, kRxvtLinux},
    {CsiNumber, 29, '~', F6, kShift, kRxvtLinux},
    {CsiNumber, 31, '~', F7, kShift, kRxvtLinux},
    {CsiNumber, 32, '~', F8, kShift, kRxvtLinux},
    {CsiNumber, 33, '~', F9, kShift, kRxvtLinux},
    {CsiNumber, 34, '~', F10, kShift, kRxvtLinux},
};

}  // namespace

uint16_t bios_word(PcKey key, uint8_t modifiers) {
  const Scans& s = kScans[static_cast<size_t>(key)];
  uint8_t scan = s.plain;
  if (modifiers & (kAlt | kMeta)) scan = s.alt;
  else if (modifiers & kCtrl) scan = s.ctrl;
  else if (modifiers & kShift) scan = s.shift;
  return static_cast<uint16_t>(scan << 8);
}

const KeySequence* find_sequence(TermFamily family, Form form, int number, char final_byte) {
  for (const KeySequence& k : kSequences) {
    if (k.form == form && k.number == number && k.final_byte == final_byte &&
        (k.families & family_bit(family)))
      return &k;
  }
  return nullptr;
}

}  // namespace pc::input
