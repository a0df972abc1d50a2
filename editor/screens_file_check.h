// The editor's start-up check of the screens file and the creation of a
// new one.
#pragma once

#include <cstdint>

namespace vx {

// Where create_screens_file learns the free space on the program's drive:
// free_disk_bytes unless replaced (tests give it a chosen figure).
extern uint32_t (*screens_file_free_bytes)();

// 0 usable, -1 not usable.
int check_screens_file();
// Clears the editor's picture as New does, then writes a new file under
// a temporary name and renames it into place: 26, or -1.
int create_screens_file();
// Free bytes on the program's drive, or 0xFFFFFFFF when the user gave up.
uint32_t free_disk_bytes();

}  // namespace vx
