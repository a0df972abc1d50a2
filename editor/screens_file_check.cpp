#include "editor/screens_file_check.h"

#include <cstring>

#include "pc/pc.h"
#include "records/screens_file.h"
#include "toolkit/input.h"
#include "toolkit/message.h"
#include "toolkit/profile.h"

namespace vx {

void (*screens_file_reset_editor)();
uint32_t (*screens_file_free_bytes)() = free_disk_bytes;

namespace {

constexpr uint32_t kGaveUp = 0xFFFFFFFFu;
// Two bytes more than the file: the figure the space check asks for.
constexpr uint32_t kSpaceNeeded = kScreensFileSize + 2;

KeyCode ask(const char* question) {
  return message_box(question, kBoxYesNo, 0, colours.error_box);
}

// Writes `count` bytes complemented, leaving the caller's buffer as it was.
bool write_complemented(int handle, const void* data, uint16_t count) {
  static uint8_t scratch[sizeof(ScreenRecord)];
  if (count > sizeof scratch) return false;
  std::memcpy(scratch, data, count);
  invert_bytes(scratch, count);
  return pc::dos_write(handle, scratch, count) == count;
}

// The name the new file is built under before it takes the real one's
// place: VIGILOX.$CR.
bool temporary_path(char* out) {
  char extension[pc::kMaxExtension];
  std::strncpy(extension, screens_file.extension, sizeof extension - 1);
  extension[sizeof extension - 1] = '\0';
  extension[0] = '$';
  return pc::make_path(out, program_drive, program_directory, screens_file.base_name, extension);
}

// The new file's 26 slots behind an empty directory, written to the
// temporary name; true when it is whole and flushed.
bool write_new_file(const char* path) {
  int handle = pc::dos_create(path, 0);
  if (handle < 0) return false;
  record_file_handle = handle;
  ScreenDirectory empty{};
  ScreenRecord blank;
  new_screen_record(blank);
  bool ok = write_complemented(handle, &empty, sizeof empty);
  for (int n = 0; ok && n < kScreenCount; ++n) ok = write_complemented(handle, &blank, sizeof blank);
  ok = ok && pc::dos_commit(handle) == 0;
  ok = pc::dos_close(handle) == 0 && ok;
  record_file_handle = -1;
  return ok;
}

}  // namespace

int check_screens_file() {
  uint16_t attributes = 0;
  if (!make_record_path(screens_file) || pc::dos_get_attributes(record_path, &attributes) != 0) {
    beep(600, 9);
    if (!is_yes(ask("Display screen file not found!\rCreat?"))) return -1;
    if (create_screens_file() == -1) {
      error_box("Error creating display screen file!");
      return -1;
    }
  }
  pc::FindRecord found;
  if (!make_record_path(screens_file) || pc::dos_find_first(record_path, 0, &found) != 0) {
    error_box("Error reading display screen file!Can not continue");
    pc::dos_exit(0);
  }
  if (found.size == kScreensFileSize) return 0;
  if (!is_yes(ask("Display screen file size invalid!\rCreat a New one?"))) return 0;
  if (create_screens_file() == -1) {
    error_box("Error creating display screen file!");
    return -1;
  }
  return 0;
}

int create_screens_file() {
  std::memset(&screen_directory, 0, sizeof screen_directory);
  if (screens_file_reset_editor) screens_file_reset_editor();
  uint32_t free_bytes = screens_file_free_bytes ? screens_file_free_bytes() : free_disk_bytes();
  if (free_bytes == kGaveUp) return -1;
  if (free_bytes < kSpaceNeeded) {
    beep(600, 9);
    message_box("Not enough disk space to creat file!\rNeed 100,698 free bytes", kBoxTimed, 54,
                colours.error_box);
    pc::dos_exit(0);
  }
  char temporary[pc::kMaxPath];
  if (!make_record_path(screens_file) || !temporary_path(temporary)) return -1;
  // The old file (one of the wrong size, say) stays until the new one is
  // whole: a failure never leaves a half file behind.
  if (!write_new_file(temporary) || pc::dos_replace_file(temporary, record_path) != 0) {
    pc::dos_delete(temporary);
    return -1;
  }
  return kScreenCount;
}

uint32_t free_disk_bytes() {
  char letter = program_drive[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  const uint8_t drive = (letter >= 'A' && letter <= 'Z') ? static_cast<uint8_t>(letter - 0x40) : 0;
  for (;;) {
    uint16_t clusters = 0, sector_bytes = 0, total = 0;
    uint16_t per_cluster = pc::dos_get_free_space(drive, &clusters, &sector_bytes, &total);
    if (per_cluster != 0xFFFF) return uint32_t{clusters} * per_cluster * sector_bytes;
    if (!is_yes(ask("Error reading disk drive!\rRetry?"))) return kGaveUp;
  }
}

}  // namespace vx
