// Choosing the display screen and starting the editor.
#pragma once

#include "toolkit/boxes.h"

namespace vx {

// The editor's file name and the argument that lets it run.
constexpr const char* kEditorProgram = "VXPAINT.EXE";
constexpr const char* kEditorAccessToken = "Vigilox_7.3_Mara_Holloway";

// The Screen Selection dialog: the list of the 26 screens in two columns
// of 13 inside it, its header line and its two buttons.
extern const BoxSpec screen_selection_box;

// Main-menu handler of Select screen: the dialog; Enter makes the screen
// under the bar the current one.
void select_screen();
// Main-menu handler of Screen Editor: runs VXPAINT.EXE from the guard's own
// directory with the access token and waits for it.
void launch_editor();

}  // namespace vx
