/*
 * Writes the new copy's settings file from the built-in record and gives it the date and time of
 * the one in the source directory. The two stamp helpers open a file, make one date and time call
 * and close it again, turning a failure into a DOS error code.
 */
#include "installer/settings_file.h"

#include "installer/copying.h"
#include "installer/flow.h"
#include "pc/pc.h"
#include "records/record_file.h"
#include "records/settings_record.h"

namespace vx::install {

int get_file_stamp(const char* name, uint16_t* date, uint16_t* time) {
  const int handle = pc::dos_open(name, pc::kOpenReadWrite);
  if (handle == -1) return pc::dos_last_error();
  const int r = pc::dos_get_file_time(handle, date, time);
  // Read before dos_close, which could replace the error.
  const uint16_t error = pc::dos_last_error();
  pc::dos_close(handle);
  if (r == 0) return 0;
  // A failure without a code must not look like 0, the success value.
  return error != 0 ? static_cast<int>(error) : static_cast<int>(pc::kDosInvalidFunction);
}

int set_file_stamp(const char* name, uint16_t date, uint16_t time) {
  const int handle = pc::dos_open(name, pc::kOpenReadWrite);
  if (handle == -1) return pc::dos_last_error();
  const int r = pc::dos_set_file_time(handle, date, time);
  const uint16_t error = pc::dos_last_error();
  // A failed close counts as well: the stamp may not have been stored.
  if (pc::dos_close(handle) != 0 && r == 0) return pc::dos_last_error();
  if (r == 0) return 0;
  return error != 0 ? static_cast<int>(error) : static_cast<int>(pc::kDosInvalidFunction);
}

int write_settings_file() {
  char source[kPathSize], target[kPathSize];
  if (!make_file_name(source, installer_state.source_path, "VIGILOX.001") ||
      !make_file_name(target, installer_state.target_path, "VIGILOX.001")) {
    return -1;
  }
  uint16_t date = 0, time = 0;
  bool stamped = false;
  // get_file_stamp would open this file for writing too. A source that cannot be opened just
  // leaves `stamped` false and is no failure.
  const int handle = pc::dos_open(source, pc::kOpenRead);
  if (handle != -1) {
    stamped = pc::dos_get_file_time(handle, &date, &time) == 0;
    pc::dos_close(handle);
  }
  // The record file's own writer replaces the file whole, here in the
  // target directory; the program's own directory comes back after it.
  {
    RecordDirectoryScope in_target(installer_state.target_path);
    SettingsRecord record = builtin_settings();
    if (!in_target.usable ||
        write_header(settings_file, &record) != static_cast<int>(sizeof record)) {
      return -1;
    }
  }
  if (!stamped) return 0;
  return set_file_stamp(target, date, time) == 0 ? 0 : -1;
}

}  // namespace vx::install
