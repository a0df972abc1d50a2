// The screens file VIGILOX.SCR: its reads and its saves.
#include "records/screens_file.h"

namespace vx {

const FileSpec screens_file{"VIGILOX", "SCR", sizeof(ScreenDirectory), sizeof(ScreenRecord), 1, 1};
ScreensFileState screens_file_state;

void new_screen_record(ScreenRecord& record) {
  record.header = {-1, 7, -1, 7};
  // A blank, 20h, in the low byte and attribute 07h in the high byte.
  for (auto& cell : record.cells) cell = 0x0720;
}

// The fixed-name calls only pass screens_file on, so the check of n sits in the _in forms and
// covers both.
int read_screen_directory(ScreenDirectory& directory) { return read_screen_directory_in(screens_file, directory); }
int read_screen(uint16_t n, ScreenRecord& record) { return read_screen_in(screens_file, n, record); }
int save_screen(uint16_t n, ScreenDirectory& directory, ScreenRecord& record) {
  return save_screen_in(screens_file, n, directory, record);
}

int read_screen_directory_in(const FileSpec& file, ScreenDirectory& directory) {
  return read_header(file, &directory);
}

int read_screen_in(const FileSpec& file, uint16_t n, ScreenRecord& record) {
  // n is unsigned, so a caller's -1 arrives as 65535 and is refused as well.
  if (n >= kScreenCount) return -1;
  return read_records(file, &record, n);
}

int save_screen_in(const FileSpec& file, uint16_t n, ScreenDirectory& directory, ScreenRecord& record) {
  // Refused before any write, so a bad n changes neither directory nor screen.
  if (n >= kScreenCount) return -1;
  return replace_records_at(file, &directory, &record, n);
}

}  // namespace vx
