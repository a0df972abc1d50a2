/*
 * Copies the files listed in file_table from the source path to the target path, with a progress
 * line for each. copy_files builds both names, checks that the source exists and has the listed
 * size, then calls copy_file, which opens both ends and leaves the bytes to pass_data. Failures
 * travel up as return codes, and the user is asked at the level that can repeat the step: a single
 * open or a whole file. The error count decides whether aborting is offered at the end.
 */
#include "installer/copying.h"

#include "installer/file_table.h"
#include "installer/flow.h"
#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/input.h"
#include "toolkit/keys.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::install {

namespace {

constexpr CellOffset kFirstProgressLine = at(14, 2);  // 1122: inside the Copy Files box
constexpr int kProgressWidth = 76;
constexpr uint16_t kChunk = 10000;

CellOffset progress_cell(int index) {
  // One screen row per table index: index 3 gives 1122 + 3 * 80 = 1362, which is row 17, column 2.
  return static_cast<CellOffset>(kFirstProgressLine + index * pc::kColumns);
}

// A progress line: names are shown as they are, `~` included.
void progress(int index, const char* text) {
  write_field_text(text, kScratchSize, false, progress_cell(index), kProgressWidth, 1, dialog_colour);
}

}  // namespace

bool make_file_name(char* out, const char* directory, const char* name) {
  out[0] = '\0';
  // The >= keeps a byte for the terminator. On failure out is already an empty string, so no
  // cut-off path is left in it.
  if (text_length(directory) + text_length(name) >= kPathSize) return false;
  append_text(out, directory, kPathSize);
  append_text(out, name, kPathSize);
  return true;
}

int find_file_size(const char* name, uint32_t* size) {
  *size = 0;
  pc::FindRecord record{};
  const uint16_t attributes = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem |
                              pc::kAttrVolume | pc::kAttrArchive;
  // An empty name counts as not found, with the size left at 0.
  if (name[0] == '\0' || pc::dos_find_first(name, attributes, &record) != 0) return 1;
  *size = record.size;
  return 0;
}

// Copies from the current position of `in` to its end, which lets a caller seek first. Returns 0
// when done, -1 after a failed read and -2 after a failed or short write; both handles stay open.
int pass_data(int in, int out) {
  auto* buffer = static_cast<char*>(pc::zero_alloc(kChunk + 1, 1));
  if (!buffer) memory_error();
  int result = 0;
  for (;;) {
    const int got = pc::dos_read(in, buffer, kChunk);
    if (got <= 0) {
      result = got < 0 ? -1 : 0;
      break;
    }
    if (pc::dos_write(out, buffer, static_cast<uint16_t>(got)) != got) {
      result = -2;
      break;
    }
  }
  pc::zero_free(buffer);
  return result;
}

int copy_file(const char* source, const char* target) {
  int in = -1;
  while ((in = pc::dos_open(source, pc::kOpenRead)) == -1) {
    error_box(compose("Error opening source file!", source));
    if (!ask_yes("Retry to open source file?", dialog_colour)) return -1;
  }
  uint16_t date = 0, time = 0;
  const bool stamped = pc::dos_get_file_time(in, &date, &time) == 0;
  int out = -1;
  while ((out = pc::dos_create(target, 0)) == -1) {
    error_box(compose("Error creating target file!", target));
    if (!ask_yes("Retry to creat target file?", dialog_colour)) {
      pc::dos_close(in);
      return -1;
    }
  }
  const int passed = pass_data(in, out);
  if (passed == -1) error_box("Error reading source file!");
  if (passed == -2) error_box("Error writing target file!");
  // The source's date and time are set after the last write, because writing would stamp the file
  // with the current time.
  if (stamped) pc::dos_set_file_time(out, date, time);
  pc::dos_close(out);
  pc::dos_close(in);
  return passed == 0 ? 0 : -1;
}

int copy_files() {
  int errors = 0;
  char source[kPathSize], target[kPathSize];
  for (int i = 0; file_table[i].expected_size != kTableEnd; ++i) {
    const FileEntry& entry = file_table[i];
    // Repeats for the same file on `continue`; a `break` goes on to the next one.
    for (;;) {
      if (key_pending() && read_key() == kKeyEsc) ask_abort();
      // If the path is too long, source is left empty and find_file_size then reports it as not
      // found.
      make_file_name(source, installer_state.source_path, entry.name);
      make_file_name(target, installer_state.target_path, entry.name);
      uint32_t size = 0;
      if (find_file_size(source, &size) != 0) {
        if (ask_yes(compose(" File not found! \r", source, "\rRetry?"), error_colour)) continue;
        progress(i, compose("Missing: ", source));
        ++errors;
        break;
      }
      if (size != entry.expected_size) {
        // Counted before the question, so a file of the wrong size counts as an error even when it
        // is copied anyway.
        ++errors;
        if (!ask_yes(compose("File size don't match!\r", source, "\rFile may be corrupt\rCopy this file anyway?"),
                     error_colour)) {
          progress(i, compose("Skipped: ", source));
          break;
        }
      }
      progress(i, compose("Copying: ", source, " -> ", target));
      bool copied = false;
      while (!(copied = copy_file(source, target) == 0)) {
        if (!ask_yes("Try to copy this file again?", dialog_colour)) {
          ++errors;
          break;
        }
      }
      // Both labels are 9 characters, the length of "Copying: ", so they overwrite just that word
      // and leave the paths standing.
      write_text(copied ? "   Done: " : "  Error: ", progress_cell(i), 9, 1, dialog_colour);
      break;
    }
  }
  // Errors alone do not fail the step: -1 needs the user's yes, and otherwise the installation
  // goes on with 0.
  if (errors > 0 &&
      ask_yes("There were errors in copying Vigilox files!\rAbort installation?", error_colour)) {
    return -1;
  }
  return 0;
}

}  // namespace vx::install
