// Empty stand-ins for the drawing tools and the line, colour and date/time
// operations until their modules are merged.
#include "editor/tools.h"

namespace vx::paint {

void smart_box() {}
void smart_line() {}
void character_chart() {}
void insert_line() {}
void delete_line() {}
void background_colour_change() {}
void text_colour_change() {}
void date_field_toggle() {}
void time_field_toggle() {}

}  // namespace vx::paint
