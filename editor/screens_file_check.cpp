/*
 * Checks that the screens file exists with the exact expected size and builds a new one when the
 * user agrees. Creation clears the data in memory, checks the free space, then lets
 * replace_record_file swap in what fill_new_file writes. Both steps can end the program through
 * dos_exit instead of returning.
 */
#include "editor/screens_file_check.h"

#include <cstring>

#include "editor/file_ops.h"
#include "editor/state.h"
#include "pc/pc.h"
#include "records/screens_file.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx::paint {

namespace {

constexpr uint32_t kGaveUp = 0xFFFFFFFFu;
// Two bytes more than the file: the figure the space check asks for.
constexpr uint32_t kSpaceNeeded = kScreensFileSize + 2;

KeyCode ask(const char* question) {
  return message_box(question, kBoxYesNo, 0, profile_state.colours.error_box);
}

// The new file's content: an empty directory and 26 blank screens.
bool fill_new_file(int handle, void*) {
  ScreenDirectory empty{};
  ScreenRecord blank;
  new_screen_record(blank);
  bool ok = write_complemented(handle, &empty, sizeof empty);
  // The first failed write ends the loop and makes the whole fill fail. One record serves all 26
  // writes.
  for (int n = 0; ok && n < kScreenCount; ++n) ok = write_complemented(handle, &blank, sizeof blank);
  return ok;
}

}  // namespace

int check_screens_file() {
  uint16_t attributes = 0;
  const RecordPath path = make_record_path(screens_file);
  if (!path || pc::dos_get_attributes(path.text, &attributes) != 0) {
    beep(600, 9);
    if (!is_yes(ask("Display screen file not found!\rCreat?"))) return -1;
    if (create_screens_file() == -1) {
      error_box("Error creating display screen file!");
      return -1;
    }
  }
  pc::FindRecord found;
  if (!path || pc::dos_find_first(path.text, 0, &found) != 0) {
    error_box("Error reading display screen file!Can not continue");
    pc::dos_exit(0);
  }
  if (found.size == kScreensFileSize) return 0;
  // Declining keeps the file as it is and still returns 0, so start-up goes on.
  if (!is_yes(ask("Display screen file size invalid!\rCreat a New one?"))) return 0;
  if (create_screens_file() == -1) {
    error_box("Error creating display screen file!");
    return -1;
  }
  return 0;
}

int create_screens_file() {
  // Directory and picture are cleared before the checks below, so they stay cleared even when this
  // returns -1.
  std::memset(&screens_file_state.screen_directory, 0, sizeof screens_file_state.screen_directory);
  clear_picture();
  uint32_t (*const query)() = editor_state.screens_file_free_bytes;
  uint32_t free_bytes = query ? query() : free_disk_bytes();
  // Must be tested before the size comparison: as the largest uint32_t it would pass for ample
  // space.
  if (free_bytes == kGaveUp) return -1;
  if (free_bytes < kSpaceNeeded) {
    beep(600, 9);
    message_box("Not enough disk space to creat file!\rNeed 100,698 free bytes", kBoxTimed, 54,
                profile_state.colours.error_box);
    pc::dos_exit(0);
  }
  // The old file (one of the wrong size, say) stays until the new one is
  // whole: a failure never leaves a half file behind.
  if (!replace_record_file(screens_file, fill_new_file, nullptr)) return -1;
  return kScreenCount;
}

uint32_t free_disk_bytes() {
  char letter = record_file_state.program_drive[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  // DOS counts drives from 1, so 'C' (0x43) gives 3; 0 means the current drive.
  const uint8_t drive = (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter - 0x40) : 0;
  for (;;) {
    uint16_t clusters = 0, sector_bytes = 0, total = 0;
    uint16_t per_cluster = pc::dos_get_free_space(drive, &clusters, &sector_bytes, &total);
    // Free clusters * sectors per cluster * bytes per sector, for example 2000 * 4 * 512 =
    // 4,096,000. Widening the first factor makes the whole product 32-bit unsigned.
    if (per_cluster != 0xFFFF) return uint32_t{clusters} * per_cluster * sector_bytes;
    if (!is_yes(ask("Error reading disk drive!\rRetry?"))) return kGaveUp;
  }
}

}  // namespace vx::paint
