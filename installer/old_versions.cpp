/*
 * Finds an older copy on a drive the user picks, and removes a fixed set of old files from the
 * target directory. The search keeps its place in installer_state.search_directory and lists
 * directories with DOS find calls, using a stack of frames instead of recursion. A match the user
 * accepts is copied to target_path, the path delete_old_files works on. search_directory must hold
 * the starting directory and last_disk_error must be cleared before search_drive runs, since the
 * walk reads both.
 */
#include "installer/old_versions.h"

#include <cstring>

#include "installer/copying.h"
#include "installer/paths.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "records/settings_record.h"
#include "toolkit/boxes.h"
#include "toolkit/errors.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::install {

namespace {

constexpr const char* kGuardFile = "VIGILOX.EXE";
constexpr const char* kOldFiles[] = {"VIGILOX.EXE", "VXPAINT.EXE", "VIGILOX.SCR",
                                     "README",      "README.REG",  "VIGILOX.001",
                                     "VIGILOX.002", "VIGILOX.003", "VIGILOX.004"};
constexpr int kContinuation = sizeof(pc::FindRecord::reserved);

// Where the walk stands in a parent directory while it is in a child.
struct SearchFrame {
  // The part of the find record from which DOS resumes a listing; without it the parent's listing
  // could not go on after the child's.
  uint8_t continuation[kContinuation];
  char directory[kPathSize];
};

// Offers every VIGILOX.EXE of search_directory; true after a Yes.
bool offer_matches(char* pattern, pc::FindRecord& record) {
  if (!make_file_name(pattern, installer_state.search_directory, kGuardFile)) return false;
  // kAttrDirectory is left out, so a directory called VIGILOX.EXE is not offered.
  const uint16_t attributes = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem |
                              pc::kAttrVolume | pc::kAttrArchive;
  for (int r = pc::dos_find_first(pattern, attributes, &record); r == 0;
       r = pc::dos_find_next(&record)) {
    if (confirm_match(installer_state.search_directory, record.name) == kYes) return true;
  }
  return false;
}

// Whether the listed entry is a subdirectory the walk goes into from a
// directory `depth` levels below the root.
bool enters(const pc::FindRecord& record, int depth) {
  // "." and ".." lead back to the same directory or its parent, and the walk would go in circles.
  if ((record.attribute & pc::kAttrDirectory) == 0 || record.name[0] == '.') return false;
  // The limit also keeps stack[depth] within its kMaxSearchDepth frames.
  if (depth >= kMaxSearchDepth) return false;
  // The child's pattern must still fit: its name, a backslash and a file name.
  return text_length(installer_state.search_directory) + text_length(record.name) + 1 + 12 <
         kPathSize;
}

// Whether `name` is the running copy of a guard that still runs in the
// target directory (its lock is held): that file is the live guard's, not
// an old version's.
bool held_by_a_live_guard(const char* name) {
  if (std::strcmp(name, "VIGILOX.002") != 0) return false;
  RecordDirectoryScope in_target(installer_state.target_path);
  return in_target.usable && record_file_held_elsewhere(running_copy);
}

}  // namespace

KeyCode confirm_match(const char* directory, const char* name) {
  const KeyCode answer = message_box(
      compose("Match Found!\r", directory, name, "\rDo you wish to use this path?"), kBoxYesNo, 0,
      dialog_colour);
  if (answer == kYes) {
    // append_text adds to what is there, so the old path is emptied first.
    installer_state.target_path[0] = '\0';
    append_text(installer_state.target_path, directory, kPathSize);
  }
  return answer;
}

void search_drive() {
  MessageLayout layout =
      layout_message(compose("Searching drive ", installer_state.search_directory, " for ",
                             kGuardFile, "\rOne moment please..."),
                     kBoxTimed);
  SavedRegion box;
  open_box(box, layout.box, dialog_colour);
  draw_message(layout, dialog_colour, dialog_colour);

  SearchFrame stack[kMaxSearchDepth];
  int depth = 0;
  char pattern[kPathSize];
  pc::FindRecord record{};
  const uint16_t everything = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem |
                              pc::kAttrVolume | pc::kAttrDirectory | pc::kAttrArchive;
  bool walking = true;
  while (walking) {
    // A directory: its matches first, then its subdirectories in order.
    if (offer_matches(pattern, record) || error_state.last_disk_error != -1) break;
    // A pattern that does not fit is treated as a listing that has ended, so the walk goes back to
    // the parent.
    int r = make_file_name(pattern, installer_state.search_directory, "*.*")
                ? pc::dos_find_first(pattern, everything, &record)
                : -1;
    for (;;) {
      if (r != 0) {
        // This directory is done: back to where its parent stood.
        if (depth == 0) {
          walking = false;
          break;
        }
        --depth;
        // The record was last used for the child's listing; the saved bytes must be back in it
        // before find-next is called, and the directory text before enters() measures it.
        std::memcpy(record.reserved, stack[depth].continuation, kContinuation);
        std::memcpy(installer_state.search_directory, stack[depth].directory, kPathSize);
        r = pc::dos_find_next(&record);
        continue;
      }
      if (enters(record, depth)) {
        std::memcpy(stack[depth].continuation, record.reserved, kContinuation);
        std::memcpy(stack[depth].directory, installer_state.search_directory, kPathSize);
        ++depth;
        append_text(installer_state.search_directory, record.name, kPathSize);
        append_text(installer_state.search_directory, "\\", kPathSize);
        break;
      }
      r = pc::dos_find_next(&record);
    }
  }
  restore_region(box);
}

void offer_old_version_search() {
  if (!ask_yes("Target path\rDo you wish to search for\ra old version of VIGILOX?", dialog_colour)) {
    return;
  }
  KeyCode letter = kNoKey;
  for (;;) {
    letter = message_box("Please enter drive letter to search: _ ", kBoxTimed, 0, dialog_colour);
    if (letter >= 'a' && letter <= 'z') letter = static_cast<KeyCode>(letter - 'a' + 'A');
    if (letter >= 'A' && letter <= 'Z' && drive_exists(letter - 64) == 1) break;
    warn(" Invalid Drive! ");
  }
  installer_state.search_directory[0] = static_cast<char>(letter);
  installer_state.search_directory[1] = '\0';
  append_text(installer_state.search_directory, ":\\", kPathSize);
  // search_drive stops on another value, and the same test afterwards tells a finished search from
  // a failed one.
  error_state.last_disk_error = kNoDiskError;
  search_drive();
  if (error_state.last_disk_error == kNoDiskError) {
    note(" Search completed! ", 54);
  } else {
    error_box(" Search failed! ");
  }
}

int delete_old_files() {
  if (!ask_yes(compose("Old Vigilox files are not compatible with\rthis new version and should be "
                       "deleted!\r",
                       installer_state.target_path, "\rDelete these files if any exists?"),
               dialog_colour)) {
    return -1;
  }
  int count = 0;
  char path[kPathSize];
  for (const char* name : kOldFiles) {
    if (!make_file_name(path, installer_state.target_path, name)) continue;
    uint16_t attributes = 0;
    // A file whose attributes cannot be read is taken as absent and is not counted.
    if (pc::dos_get_attributes(path, &attributes) != 0) continue;
    if (held_by_a_live_guard(name)) continue;
    ++count;
    // Giving up on one file ends the step: those handled earlier in kOldFiles are gone, and the
    // later ones stay.
    while (pc::dos_delete(path) != 0) {
      error_box("Disk error deleteing file");
      if (!ask_yes("Try again to delete file?", dialog_colour)) return -1;
    }
  }
  note(count > 0 ? "Old Vigilox files deleted!" : "No old Vigilox files found to delete!", 54);
  return 0;
}

}  // namespace vx::install
