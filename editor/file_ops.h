// The editor's file operations: New, Open, Save, Save As and Exit, and the
// Screen Selection dialog in which a slot of the screens file is chosen
// and its description edited.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"

namespace vx::paint {

// The Screen Selection box and its buttons.
extern const BoxSpec screen_selection_box;
extern const HotItem screen_selection_items[];
// Interior origin of the box: the list of descriptions is drawn from here.
constexpr CellOffset kSelectionOrigin = at(4, 10);  // 330
// What choose_screen gives when no slot was chosen.
constexpr int16_t kNothingChosen = -1;

// New without its question: a blank untitled picture in 07h, no fields,
// the cursor at the top left, nothing changed.
void clear_picture();

void file_new();
void file_open();
void file_save();     // Save As when the picture is untitled
void file_save_as();
void file_exit();     // sets editor_state.exit_requested

// The Screen Selection dialog: index 0-25 of the chosen slot
// (editor_state.screen_letter is then its letter, and an edited description
// is in screen_directory), or kNothingChosen.
int16_t choose_screen();

}  // namespace vx::paint
