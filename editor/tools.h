// The drawing tools and the line, colour and date/time operations: what
// F2-F10 run in the edit loop and the Draw and Options menus offer. Each
// works on edit_screen, sets screen_changed where it changes cells and
// ends with show_picture.
#pragma once

namespace vx::paint {

void smart_box();         // F2
void smart_line();        // F3
void character_chart();   // F4
void insert_line();       // F5
void delete_line();       // F6
void background_colour_change();  // F7
void text_colour_change();        // F8
void date_field_toggle();  // F9: date code insert/remove
void time_field_toggle();  // F10: time code insert/remove

}  // namespace vx::paint
