/*
 * Puts the guard's start line at the top of AUTOEXEC.BAT on the target drive. Without such a file,
 * update_autoexec creates one holding just that line. Otherwise it backs the file up, loads its
 * beginning into memory, lets remove_product_lines ask about old lines, and builds a temporary
 * file from the new line, the edited text and, for a long file, the remaining bytes. Those bytes
 * are read from the old file, so replacing it has to come last.
 */
#include "installer/autoexec.h"

#include <cstring>

#include "installer/copying.h"
#include "installer/flow.h"
#include "installer/paths.h"
#include "pc/pc.h"
#include "toolkit/errors.h"
#include "toolkit/message.h"
#include "toolkit/screen.h"

namespace vx::install {

namespace {

constexpr const char* kProductWord = "VIGILOX";
// How much of a found line its question shows.
constexpr int kShownLine = 200;

int open_retrying(const char* name, bool create) {
  int handle = -1;
  while ((handle = create ? pc::dos_create(name, 0) : pc::dos_open(name, pc::kOpenRead)) == -1) {
    error_box(compose("Error opening file!", name));
    if (!ask_yes("Retry to open file?", dialog_colour)) return -1;
  }
  return handle;
}

int write_text_bytes(int handle, const void* bytes, int count) {
  // A short write counts as a failure too, since DOS reports a full disk by a smaller count and
  // not by an error.
  return pc::dos_write(handle, bytes, static_cast<uint16_t>(count)) == count ? count : -1;
}

// Copies the bytes of `name` from `offset` to its end onto `out`.
bool carry_rest(const char* name, int32_t offset, int out) {
  const int in = pc::dos_open(name, pc::kOpenRead);
  if (in == -1) return false;
  const bool ok = pc::dos_seek(in, offset, pc::kSeekSet) == offset && pass_data(in, out) == 0;
  pc::dos_close(in);
  return ok;
}

}  // namespace

int remove_product_lines(uint8_t* p, int n, const char* key) {
  const int key_length = text_length(key);
  int a = 0;
  while (a < n) {
    int matched = 0;
    while (matched < key_length && a + matched < n && p[a + matched] == static_cast<uint8_t>(key[matched])) {
      ++matched;
    }
    if (matched < key_length) {
      ++a;
      continue;
    }
    // Back to the first character of the line.
    while (a > 0 && p[a - 1] > 31) --a;
    // From the line's first character, k runs to its end. The question shows at most kShownLine
    // characters, but k goes on, so a longer line is still removed whole.
    int k = a;
    char shown[kShownLine + 1];
    int length = 0;
    while (k < n && p[k] > 31) {
      if (length < kShownLine) shown[length++] = static_cast<char>(p[k]);
      ++k;
    }
    shown[length] = '\0';
    if (ask_yes(compose("Found this line in the AUTOEXEC.BAT file!\r", shown, "\rRemove this line?"),
                dialog_colour)) {
      while (k < n && p[k] <= 31) ++k;
      std::memmove(p + a, p + k, static_cast<size_t>(n - k));
      // With a = 10, k = 40 and n = 100, 60 bytes move down and n becomes 70. The next line now
      // starts at a, so a stays put.
      n = a + (n - k);
      note("Line removed!", 18);
    } else {
      // Continuing at the line's end means a kept line is asked about once, even if it holds the
      // key twice.
      a = k;
    }
  }
  return n;
}

int update_autoexec() {
  if (!ask_yes("Do you want to update the AUTOEXEC.BAT file\ron the target drive, to have Vigilox run\r"
               "every time your computer is turned on?",
               dialog_colour)) {
    return 0;
  }
  char batch[16] = "C:\\AUTOEXEC.BAT";
  char backup[16] = "C:\\AUTOEXEC.BAC";
  char temporary[16] = "C:\\AUTOEXEC.$$$";
  // The three names take the target's drive letter: a target path starting with D gives
  // D:\AUTOEXEC.BAT and its two companions.
  batch[0] = backup[0] = temporary[0] = installer_state.target_path[0];
  char line[kPathSize];
  line[0] = '\0';
  append_text(line, installer_state.target_path, kPathSize);
  append_text(line, "VIGILOX.EXE LOCK\r\n", kPathSize);
  const int line_length = text_length(line);

  uint32_t size = 0;
  if (find_file_size(batch, &size) != 0) {
    const int handle = open_retrying(batch, true);
    if (handle == -1) return -1;
    const int written = write_text_bytes(handle, line, line_length);
    if (written == -1) error_box("Error writing AUTOEXEC.BAT file!");
    pc::dos_close(handle);
    return written;
  }

  while (copy_file(batch, backup) != 0) {
    if (!ask_yes("Try to copy this file again?", dialog_colour)) return -1;
  }
  const int limit = size > static_cast<uint32_t>(kBatchEditLimit) ? kBatchEditLimit : static_cast<int>(size);
  auto* content = static_cast<uint8_t*>(pc::zero_alloc(static_cast<size_t>(limit) + 1, 1));
  if (!content) memory_error();

  const int in = open_retrying(batch, false);
  if (in == -1) {
    pc::zero_free(content);
    return -1;
  }
  int n = pc::dos_read(in, content, static_cast<uint16_t>(limit));
  pc::dos_close(in);
  if (n < 0) {
    error_box("Error reading AUTOEXEC.BAT file!");
    pc::zero_free(content);
    return -1;
  }
  // Must be worked out before n shrinks below. A file of 70000 bytes has limit 60000, so
  // carry_rest later copies the last 10000. After a short read, n differs from limit and nothing
  // is carried.
  const bool has_rest = n == limit && size > static_cast<uint32_t>(limit);
  // The search compares bytes exactly, so the text is capitalised to find the word in either case.
  // The edited part is also written back in capitals.
  to_capitals(reinterpret_cast<char*>(content), n);
  n = remove_product_lines(content, n, kProductWord);

  // The new file is written beside the old one and replaces it whole, so a
  // failed write leaves the old AUTOEXEC.BAT as it was.
  const int out = open_retrying(temporary, true);
  if (out == -1) {
    pc::zero_free(content);
    return -1;
  }
  int result = write_text_bytes(out, line, line_length);
  // With nothing left to write the result is 0, which is not a failure; only -1 is.
  if (result != -1) result = n == 0 ? 0 : write_text_bytes(out, content, n);
  if (result != -1 && has_rest && !carry_rest(batch, limit, out)) result = -1;
  // The data is committed and the handle closed before the old file is replaced, so an error up to
  // here costs only the temporary file.
  if (result != -1 && pc::dos_commit(out) != 0) result = -1;
  pc::dos_close(out);
  if (result != -1 && pc::dos_replace_file(temporary, batch) != 0) result = -1;
  if (result == -1) {
    pc::dos_delete(temporary);
    error_box("Error writing AUTOEXEC.BAT file!");
  } else {
    note("AUTOEXEC.BAT file has been updated!", 54);
  }
  pc::zero_free(content);
  return result;
}

}  // namespace vx::install
