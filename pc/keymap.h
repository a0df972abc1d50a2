// BIOS key words of a US PC keyboard: scan code << 8 | character code.
#pragma once

#include <cstdint>

namespace pc::keys {

constexpr uint16_t kEsc = 0x011B, kBackspace = 0x0E08, kTab = 0x0F09, kEnter = 0x1C0D,
                   kSpace = 0x3920, kShiftTab = 0x0F00;
constexpr uint16_t kF1 = 0x3B00, kF2 = 0x3C00, kF3 = 0x3D00, kF4 = 0x3E00, kF5 = 0x3F00,
                   kF6 = 0x4000, kF7 = 0x4100, kF8 = 0x4200, kF9 = 0x4300, kF10 = 0x4400,
                   kF11 = 0x8500, kF12 = 0x8600;
constexpr uint16_t kHome = 0x4700, kUp = 0x4800, kPgUp = 0x4900, kLeft = 0x4B00,
                   kRight = 0x4D00, kEnd = 0x4F00, kDown = 0x5000, kPgDn = 0x5100,
                   kIns = 0x5200, kDel = 0x5300;

// The key word of a typed character: printable ASCII with its key's scan
// code, control characters as Ctrl+letter (8, 9, 13 and 27 as Backspace,
// Tab, Enter and Esc), bytes 80h-FFh (CP437) with scan code 0.
uint16_t for_char(uint8_t ch);
// Alt+letter or Alt+digit: the key's scan code with character 0; 0 for others.
uint16_t alt(char ch);
// The key word of F1-F12 (n = 1-12; F11 and F12 have scan codes 85h, 86h).
constexpr uint16_t function_key(int n) {
  return static_cast<uint16_t>((n <= 10 ? 0x3A + n : 0x85 + n - 11) << 8);
}

}  // namespace pc::keys
