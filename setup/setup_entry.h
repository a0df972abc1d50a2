// Between start-up and exit: run mode after LOCK or an abnormal end, then
// the gate into the setup console and the main-menu loop.
#pragma once

#include "toolkit/boxes.h"

namespace vx {

extern const BoxSpec owner_name_dialog;
extern const BoxSpec title_box;
extern const BoxSpec status_box;
extern const BoxSpec display_screen_box;

void setup_entry();
void owner_name_and_title();
void draw_setup_background();
void draw_status_boxes();
void disk_error_summary();

}  // namespace vx
