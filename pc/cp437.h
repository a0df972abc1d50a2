// Code page 437 as Unicode, both ways: what the terminal host draws for
// each byte and what the input decoder and the screen-source tools read
// back.
#pragma once

#include <cstdint>

namespace pc {

// The Unicode character (as UTF-8) shown for a CP437 byte: 00h as a blank,
// 01h-1Fh and 7Fh as their PC glyphs.
const char* cp437_utf8(uint8_t ch);
// The CP437 byte of a Unicode code point, or -1 when CP437 has none.
int cp437_from_unicode(uint32_t code_point);

}  // namespace pc
