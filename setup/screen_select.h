// Choosing the display screen and starting the editor.
#pragma once

namespace vx {

// The editor's file name and the argument that lets it run.
constexpr const char* kEditorProgram = "VXPAINT.EXE";
constexpr const char* kEditorAccessToken = "Vigilox_7.3_Mara_Holloway";

void select_screen();
void launch_editor();

}  // namespace vx
