// The screens file VIGILOX.SCR: a directory of 26 descriptions followed by
// 26 display screens, shared by the guard (reads) and the editor.
#pragma once

#include <cstdint>

#include "records/record_file.h"

namespace vx {

constexpr int kScreenCount = 26;
constexpr int kDescriptionSize = 25;
constexpr int kPictureCells = (pc::kRows - 1) * pc::kColumns;  // 1920: rows 0-23
constexpr uint32_t kScreensFileSize = 650 + 26 * 3848;

#pragma pack(push, 1)
// The first 8 bytes of a screen record: where the live fields go (-1: none).
struct ScreenHeader {
  int16_t time_pos;
  uint16_t time_attr;
  int16_t date_pos;
  uint16_t date_attr;
};
struct ScreenDirectory {
  char description[kScreenCount][kDescriptionSize];
};
struct ScreenRecord {
  ScreenHeader header;
  uint16_t cells[kPictureCells];
};
#pragma pack(pop)
static_assert(sizeof(ScreenDirectory) == 650);
static_assert(sizeof(ScreenRecord) == 3848);
static_assert(kScreensFileSize == 100698);

extern const FileSpec screens_file;
struct ScreensFileState {
  // The directory as last read (the guard at start-up and for its selection).
  ScreenDirectory screen_directory{};
};
extern ScreensFileState screens_file_state;

// A new screen: no fields (attribute 7), every cell 0720h.
void new_screen_record(ScreenRecord& record);

// The directory as a program starts with it: all descriptions empty.
inline void reset_screens_file_state() { screens_file_state = {}; }

// 650 or -1.
int read_screen_directory(ScreenDirectory& directory);
// Screen n (0-25): bytes read (3848; fewer on a short file) or -1.
int read_screen(uint16_t n, ScreenRecord& record);
// Rewrites the whole directory and screen n: 3848 or -1. The file is
// replaced as a whole, so a failure leaves the old directory and screen.
int save_screen(uint16_t n, ScreenDirectory& directory, ScreenRecord& record);

// The same three on a screens file of another name: `file` is
// screens_file with its own base name and extension.
int read_screen_directory_in(const FileSpec& file, ScreenDirectory& directory);
int read_screen_in(const FileSpec& file, uint16_t n, ScreenRecord& record);
int save_screen_in(const FileSpec& file, uint16_t n, ScreenDirectory& directory, ScreenRecord& record);

}  // namespace vx
