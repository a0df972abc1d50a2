// The display screen that run mode draws from.
#pragma once

#include <cstdint>

#include "pc/pc.h"
#include "records/screens_file.h"

namespace vx {

#pragma pack(push, 1)
// The header and 25 rows of cells (character low byte, attribute high
// byte). Loading a screen replaces the header and rows 0-23; row 24 is the
// help line.
struct DisplayScreen {
  ScreenHeader header;
  uint16_t cells[pc::kCells];
};
#pragma pack(pop)
static_assert(sizeof(DisplayScreen) == 4008);

// The built-in default display screen (generated from content/).
const DisplayScreen& default_display_screen();

}  // namespace vx
