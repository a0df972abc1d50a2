// The editor's program-wide state: the picture being edited, its slot and
// changed flag, the cursor, the chart's last character and the undo
// history, all in one EditorState; the colour variables (the toolkit's
// colour table under the editor's names).
#pragma once

#include <cstdint>

#include "editor/screens_file_check.h"
#include "editor/undo.h"
#include "pc/pc.h"
#include "records/screens_file.h"
#include "toolkit/profile.h"
#include "toolkit/types.h"

namespace vx::paint {

// Rows 0-23 of the screen hold the picture; row 24 is the status line.
constexpr int kPictureRows = kPictureCells / pc::kColumns;
static_assert(kPictureRows == pc::kRows - 1);

// A blank untitled picture: no fields, every cell a blank in 07h.
inline ScreenRecord blank_picture() {
  ScreenRecord picture;
  new_screen_record(picture);
  return picture;
}

struct EditorState {
  // The picture with its date and time fields.
  ScreenRecord edit_screen = blank_picture();
  // 'A'-'Z': the slot edit_screen was read from or last saved to; 0 untitled.
  int16_t screen_letter = 0;
  // Set while edit_screen holds changes that are not saved.
  bool screen_changed = false;
  // The cursor: row 0-23, column 0-79.
  int16_t cursor_row = 0;
  int16_t cursor_column = 0;
  // Set by the menu's Exit; ends the edit loop.
  bool exit_requested = false;
  // The character last chosen in the character chart (0-255).
  int16_t last_char = 0;
  // Undo and redo steps of the picture.
  UndoHistory undo;
  // Where create_screens_file learns the free space on the program's drive:
  // free_disk_bytes unless replaced (tests give it a chosen figure).
  uint32_t (*screens_file_free_bytes)() = free_disk_bytes;
};

extern EditorState editor_state;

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
inline int cursor_cell() { return editor_state.cursor_row * pc::kColumns + editor_state.cursor_column; }

// The editor's state back to its start (the colours are the toolkit's:
// toolkit_start resets them). Called by the editor's start-up and by every
// test that runs editor code.
void reset_editor_state();

}  // namespace vx::paint
