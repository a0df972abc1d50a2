// The editor's program-wide state: the picture being edited, its slot and
// changed flag, the cursor, the chart's last character and the colour
// variables (the toolkit's colour table under the editor's names).
#pragma once

#include <cstdint>

#include "records/screens_file.h"
#include "toolkit/profile.h"
#include "toolkit/types.h"

namespace vx::paint {

// The picture with its date and time fields.
extern ScreenRecord edit_screen;
// 'A'-'Z': the slot edit_screen was read from or last saved to; 0 untitled.
extern int16_t screen_letter;
// 1 while edit_screen holds changes that are not saved.
extern int16_t screen_changed;
// The cursor: row 0-23, column 0-79.
extern int16_t cursor_row;
extern int16_t cursor_column;
// Set by the menu's Exit; ends the edit loop.
extern int16_t exit_requested;
// The character last chosen in the character chart (0-255).
extern int16_t last_char;

// The colour variables. The editor's profile starts them at its colour or
// monochrome values; F7 and F8 change the first two.
inline uint16_t& background_colour = profile_state.colours.background;
inline uint16_t& text_colour = profile_state.colours.text;
inline uint16_t& bar_colour = profile_state.colours.bar;
inline uint16_t& info_colour = profile_state.colours.info;
inline uint16_t& error_colour = profile_state.colours.error_box;
inline uint16_t& select_colour = profile_state.colours.flash;
inline uint16_t& input_colour = profile_state.colours.input;
inline uint16_t& title_colour = profile_state.colours.title;
inline uint16_t& hot_colour = profile_state.colours.hot_key;

// The cell of the picture at the cursor.
inline int cursor_cell() { return cursor_row * 80 + cursor_column; }

// Every variable above back to its start value (the colours are the
// toolkit's: toolkit_start resets them). Called by the editor's start-up and
// by every test that runs editor code.
void reset_editor_state();

}  // namespace vx::paint
