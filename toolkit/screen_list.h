// The two-column list of the screens file's descriptions, as the setup
// console's and the editor's Screen Selection boxes show it, and the
// letter under a click in it.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx {

// Reads the directory and draws the two-column list into a selection box
// whose interior origin is `origin`; a positive value, or -1 after the
// error box that says the list could not be read.
int show_screen_list(CellOffset origin, uint16_t attribute);
// The screen letter ('A'-'Z') under the last click in such a list, or 0.
char screen_list_hit(CellOffset origin);

}  // namespace vx
