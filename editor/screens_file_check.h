// The editor's start-up check of the screens file and the creation of a
// new one.
#pragma once

#include <cstdint>

namespace vx::paint {

// 0 usable, -1 not usable.
int check_screens_file();
// Clears the editor's picture as New does, then writes a new file under
// a temporary name and renames it into place: 26, or -1.
int create_screens_file();
// Free bytes on the program's drive, or 0xFFFFFFFF when the user gave up;
// create_screens_file asks editor_state.screens_file_free_bytes for them.
uint32_t free_disk_bytes();

}  // namespace vx::paint
