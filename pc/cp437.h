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
  uint8_t up, down, left, right;
};
constexpr uint8_t kFirstLineChar = 0xB3, kLastLineChar = 0xDA;
// The arms of `ch`; all 0 for a byte outside B3h-DAh.
Cp437Arms cp437_arms(uint8_t ch);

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
