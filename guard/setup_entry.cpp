// Placeholder: replaced by the setup entry gate.
#include "guard/setup_entry.h"

namespace vx {
// A const object at namespace scope is local to its file unless an earlier declaration says
// extern, so the header must stay included above these definitions.
const BoxSpec owner_name_dialog{417, 3, 45, nullptr, nullptr, nullptr, nullptr};
const BoxSpec title_box{742, 7, 35, nullptr, nullptr, nullptr, nullptr};
const BoxSpec status_box{523, 3, 25, nullptr, nullptr, nullptr, nullptr};
const BoxSpec display_screen_box{1080, 4, 32, nullptr, nullptr, nullptr, nullptr};
void setup_entry() {}
void owner_name_and_title() {}
void draw_setup_background() {}
void draw_status_boxes() {}
void disk_error_summary() {}
}  // namespace vx
