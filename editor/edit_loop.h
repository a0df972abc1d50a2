// The edit loop: typing into the picture, the cursor keys, the function
// keys of the tools, the key list, the menu bar, the mouse, and undo/redo
// of every change to the picture.
#pragma once

#include "toolkit/boxes.h"
#include "toolkit/keys.h"
#include "toolkit/types.h"

namespace vx::paint {

// Row 24's buttons: <Esc=Menu> and <F1=Key List>.
extern const HotItem main_status_items[];

constexpr KeyCode kKeyUndo = kKeyCtrlZ;
constexpr KeyCode kKeyRedo = kKeyCtrlY;

// The loop's start: overtype, a blank untitled picture, the cursor at the
// top left.
void start_edit_loop();
// Handles keys until editor_state.exit_requested is set.
void run_edit_loop();
// One key of the loop (a click already turned into its button's key);
// `pasted`: it came in a paste, whose changes make one undo step.
void edit_key(KeyCode key, bool pasted = false);
// The F1 box with the function keys.
void show_key_list();
// The status line while an input field waits, for the field's cursor.
void show_field_status(CellOffset cursor);

}  // namespace vx::paint
