// Run mode: the locked state behind the display screen.
#pragma once

#include <cstdint>

#include "editor/screens_file.h"
#include "toolkit/boxes.h"
#include "toolkit/types.h"

namespace vx {

#pragma pack(push, 1)
// What run mode draws from: the header and 25 rows of cells (character
// low byte, attribute high byte). Loading a screen replaces the header and
// rows 0-23; row 24 is the help line.
struct DisplayScreen {
  ScreenHeader header;
  uint16_t cells[2000];
};
#pragma pack(pop)
static_assert(sizeof(DisplayScreen) == 4008);

extern DisplayScreen display_screen;
// The built-in default display screen (generated from content/).
const DisplayScreen& default_display_screen();

extern const BoxSpec siren_box;

void run_mode();
void run_loop();
// 1 when a correct password was entered, else 0.
int16_t handle_run_key(KeyCode key);
// Writes row 24 of display_screen.
void build_help_line();

}  // namespace vx
