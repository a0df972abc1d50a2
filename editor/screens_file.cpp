// Placeholder: replaced by the screens file.
#include "editor/screens_file.h"

namespace vx {
const FileSpec screens_file{"VIGILOX", "SCR", 650, 3848, 1, 1};
ScreenDirectory screen_directory;
void (*screens_file_reset_editor)();
void new_screen_record(ScreenRecord&) {}
// Returns -1 without filling the directory, so a caller must not use its content as read data.
int read_screen_directory(ScreenDirectory&) { return -1; }
int read_screen(uint16_t, ScreenRecord&) { return -1; }
int save_screen(uint16_t, ScreenDirectory&, ScreenRecord&) { return -1; }
int check_screens_file() { return -1; }
int create_screens_file() { return -1; }
// The value create_screens_file in editor/screens_file_check.cpp takes as no answer, not as a huge
// size.
uint32_t free_disk_bytes() { return 0xFFFFFFFFu; }
int show_screen_list(CellOffset, uint16_t) { return -1; }
char screen_list_hit(CellOffset) { return 0; }
}  // namespace vx
