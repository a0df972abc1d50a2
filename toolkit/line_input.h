// One-line text entry. All variants return kKeyEnter (accepted) or kCancel
// and leave the edited text in the caller's buffer either way.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx {

// A fixed-width field of exactly `width` characters edited in place (it
// need not hold a NUL). The first character key from kFirstClearingKey up
// (editor: any key with a character code) clears an untouched field.
// Guard: show 1 = plain, else masked with '*'; 20 seconds without input,
// Esc or any click give kCancel; Enter on an untouched empty field only
// touches it. Editor: no timeout, a click on the field is Enter, elsewhere
// kCancel; it also ends on Tab, Up and Down, returning that key, and Enter
// at the first cell does not end it. Characters are shown as stored: `~` is not a hot-key mark
// here.
KeyCode input_field(char* buffer, CellOffset at, int16_t width, int16_t show,
                    uint16_t attribute);
// The editor's form (always plain).
inline KeyCode input_field(char* buffer, CellOffset at, int16_t width, uint16_t attribute) {
  return input_field(buffer, at, width, 1, attribute);
}

// The installer's scrolling line: a NUL-terminated text in a buffer of
// `size` bytes, `width` characters visible. No timeout; a click on the
// field is Enter, elsewhere kCancel. Trailing blanks are cut on leaving. The
// text stays terminated inside the buffer: typing at its last byte is
// ignored, and an insertion into a full buffer loses the last character.
KeyCode input_line(char* buffer, CellOffset at, int16_t width, int16_t size,
                   uint16_t attribute);

}  // namespace vx
