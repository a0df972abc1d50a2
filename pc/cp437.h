// Code page 437 as Unicode, both ways: what the terminal host draws for
// each byte and what the input decoder and the screen-source tools read
// back; the line-drawing characters' arms, and the 7-bit form of every
// byte for a terminal without UTF-8.
#pragma once

#include <cstdint>

namespace pc {

// The Unicode character (as UTF-8) shown for a CP437 byte: 00h as a blank,
// 01h-1Fh and 7Fh as their PC glyphs.
const char* cp437_utf8(uint8_t ch);
// The CP437 byte of a Unicode code point, or -1 when CP437 has none.
int cp437_from_unicode(uint32_t code_point);

// The arms of a line-drawing character B3h-DAh: which ways its lines go out
// of the cell, each 0 (none), 1 (single line) or 2 (double line).
struct Cp437Arms {
  uint8_t up = 0, down = 0, left = 0, right = 0;
  constexpr bool operator==(const Cp437Arms&) const = default;
};
constexpr uint8_t kFirstLineChar = 0xB3, kLastLineChar = 0xDA;
// Arms of B3h-DAh: up, down, left, right.
inline constexpr Cp437Arms kLineArms[kLastLineChar - kFirstLineChar + 1] = {
    {1, 1, 0, 0}, {1, 1, 1, 0}, {1, 1, 2, 0}, {2, 2, 1, 0},  // B3 │ ┤ ╡ ╢
    {0, 2, 1, 0}, {0, 1, 2, 0}, {2, 2, 2, 0}, {2, 2, 0, 0},  // B7 ╖ ╕ ╣ ║
    {0, 2, 2, 0}, {2, 0, 2, 0}, {2, 0, 1, 0}, {1, 0, 2, 0},  // BB ╗ ╝ ╜ ╛
    {0, 1, 1, 0}, {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 1, 1},  // BF ┐ └ ┴ ┬
    {1, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}, {1, 1, 0, 2},  // C3 ├ ─ ┼ ╞
    {2, 2, 0, 1}, {2, 0, 0, 2}, {0, 2, 0, 2}, {2, 0, 2, 2},  // C7 ╟ ╚ ╔ ╩
    {0, 2, 2, 2}, {2, 2, 0, 2}, {0, 0, 2, 2}, {2, 2, 2, 2},  // CB ╦ ╠ ═ ╬
    {1, 0, 2, 2}, {2, 0, 1, 1}, {0, 1, 2, 2}, {0, 2, 1, 1},  // CF ╧ ╨ ╤ ╥
    {2, 0, 0, 1}, {1, 0, 0, 2}, {0, 1, 0, 2}, {0, 2, 0, 1},  // D3 ╙ ╘ ╒ ╓
    {2, 2, 1, 1}, {1, 1, 2, 2}, {1, 0, 1, 0}, {0, 1, 0, 1},  // D7 ╫ ╪ ┘ ┌
};
// The arms of `ch`; all 0 for a byte outside B3h-DAh.
constexpr Cp437Arms cp437_arms(uint8_t ch) {
  if (ch < kFirstLineChar || ch > kLastLineChar) return {};
  return kLineArms[ch - kFirstLineChar];
}

// A CP437 byte on a terminal without UTF-8 (7-bit, the ncurses ACS
// convention): the byte to send and whether it is from the DEC special
// graphics set (lines and corners, shades, a few symbols) or plain ASCII
// (the nearest character). Every one is one column wide.
struct NarrowGlyph {
  char ch;
  bool dec_graphics;
};
NarrowGlyph cp437_narrow(uint8_t ch);

}  // namespace pc
