/*
 * Turns what the user types into a target directory that exists. enter_paths repeats the search
 * offer, the input line, the form check and the creation of missing levels until they succeed or
 * the input is given up. The order matters: the text is put in capitals before drive letters are
 * compared or tested, and ensure_directories relies on the drive and backslash form that
 * validate_target has checked.
 */
#include "installer/paths.h"

#include <cstring>

#include "installer/flow.h"
#include "installer/old_versions.h"
#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/line_input.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::install {

namespace {

constexpr CellOffset kTargetField = at(9, 10);  // 730
constexpr int kFieldWidth = 60;
// The longest directory part DOS keeps ("\" ... "\"), so that the target
// path and a file name stay a DOS path.
constexpr int kMaxDirectoryPart = 64;

bool is_name_character(char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  // strchr also finds the closing NUL of its string, so NUL is ruled out first.
  return c != '\0' && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

// Whether the existing level `path` is listed as a directory of its parent:
// links to directories are not, so the installer never follows one.
bool is_real_directory(const char* path) {
  pc::FindRecord record{};
  const uint16_t attributes = pc::kAttrDirectory | pc::kAttrHidden | pc::kAttrSystem;
  if (pc::dos_find_first(path, attributes, &record) != 0) return false;
  // Taken before the loop, because find-next writes into the same record.
  const bool directory = (record.attribute & pc::kAttrDirectory) != 0;
  while (pc::dos_find_next(&record) == 0) {
  }
  return directory;
}

}  // namespace

int to_capitals(char* text, int max) {
  int looked = 0;
  while (looked < max && text[looked] != '\0') {
    if (text[looked] >= 'a' && text[looked] <= 'z') text[looked] = static_cast<char>(text[looked] & ~0x20);
    ++looked;
  }
  return looked;
}

int drive_exists(int n) {
  if (n < 1 || n > 26) return -1;
  const uint8_t first = pc::dos_get_drive();
  // DOS ignores the selection of a drive it does not have, so reading the current drive back gives
  // the answer: for n = 3 it must read 2. The drive that was current is selected again afterwards.
  pc::dos_select_drive(static_cast<uint8_t>(n - 1));
  const uint8_t now = pc::dos_get_drive();
  pc::dos_select_drive(first);
  return now == n - 1 ? 1 : -1;
}

bool is_directory_name(const char* name, int length) {
  // `extension` is -1 until a dot, then counts the characters behind it. "VIGILOX.NEW" ends with 7
  // and 3 and passes; "ABC." ends with 0 behind the dot and is refused, as is a second dot.
  int base = 0, extension = -1;
  for (int i = 0; i < length; ++i) {
    if (name[i] == '.') {
      if (extension >= 0) return false;
      extension = 0;
    } else if (!is_name_character(name[i])) {
      return false;
    } else if (extension >= 0) {
      ++extension;
    } else {
      ++base;
    }
  }
  return base >= 1 && base <= 8 && extension != 0 && extension <= 3;
}

// The path must be in capitals already: 'C' gives drive number 3, but 'c' would give 35 and count
// as invalid.
int validate_target(const char* path) {
  char drive[pc::kMaxDrive], directory[pc::kMaxDirectory], name[pc::kMaxName],
      extension[pc::kMaxExtension];
  pc::split_path(path, drive, directory, name, extension);
  const char* message = nullptr;
  const char* after_drive = std::strlen(path) >= 2 ? path + 2 : path;
  if (drive[0] == '\0') {
    message = "Please specify a drive!";
  } else if (drive_exists(drive[0] - 64) == -1) {
    message = "Drive specified is invalid!";
  } else if (name[0] != '\0') {
    message = "Please do not specify a file name!";
  } else if (extension[0] != '\0') {
    message = "Please do not specify a file ext!";
  } else if (after_drive[0] != '\\' || text_length(after_drive) > kMaxDirectoryPart) {
    // Relative paths and directories longer than DOS keeps are refused:
    // the directory split above would have been cut.
    message = "The directory path is invalid!";
  } else {
    // Every level between two backslashes must be a DOS directory name.
    const char* level = after_drive + 1;
    // In "C:\VIGILOX\" the one level is "VIGILOX". "C:\" has none and passes; two backslashes in a
    // row make an empty level, which is refused.
    while (*level != '\0') {
      const char* end = std::strchr(level, '\\');
      if (!end || !is_directory_name(level, static_cast<int>(end - level))) {
        message = "The directory path is invalid!";
        break;
      }
      level = end + 1;
    }
  }
  if (message) {
    warn(message);
    return -1;
  }
  return text_length(directory);
}

int ensure_directories(char* path) {
  int result = 0;
  // Starts behind "C:\", so the root is not tested. "C:\A\B\" is cut to "C:\A" and then to
  // "C:\A\B", so a parent is there before its child is tried.
  for (int i = 3; i < kPathSize && path[i] != '\0' && result != -1; ++i) {
    if (path[i] != '\\') continue;
    path[i] = '\0';
    // Reset for each level, so that a failed change with -1 still here means a missing directory
    // and not a disk error.
    error_state.last_disk_error = -1;
    if (pc::dos_change_directory(path) != 0) {
      if (error_state.last_disk_error != -1) {
        error_box("Disk Error!");
        result = -1;
      } else if (ask_yes(compose("Directory Not Found!\r", path, "\\\rCreat?"), dialog_colour)) {
        if (pc::dos_make_directory(path) != 0) {
          error_box("Error creating directory!");
          result = -1;
        }
      } else {
        warn("Path creation aborted!");
        result = -1;
      }
    } else if (!is_real_directory(path)) {
      warn("The directory path is invalid!");
      result = -1;
    }
    // Put back on failure too, which is why the failures set `result` instead of returning.
    path[i] = '\\';
  }
  if (result == -1) warn("Path not found!");
  return result;
}

int enter_paths() {
  for (;;) {
    offer_old_version_search();
    if (input_line(installer_state.target_path, kTargetField, kFieldWidth, kPathSize,
                   input_colour) == -1)
      return -1;
    to_capitals(installer_state.target_path, kPathSize);
    write_field_text(installer_state.target_path, kPathSize, false, kTargetField, kFieldWidth, 1,
                     input_colour);
    if (installer_state.target_path[0] == installer_state.source_path[0]) {
      warn("Source and Target drives\rcannot be the same!");
      continue;
    }
    if (validate_target(installer_state.target_path) >= 0) {
      const int r = ensure_directories(installer_state.target_path);
      if (r != -1) return r;
    }
  }
}

}  // namespace vx::install
