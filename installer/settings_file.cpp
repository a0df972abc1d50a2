#include "installer/settings_file.h"

#include "installer/copying.h"
#include "installer/flow.h"
#include "pc/pc.h"
#include "records/settings_record.h"
#include "toolkit/record_file.h"

namespace vx::install {

int get_file_stamp(const char* name, uint16_t* date, uint16_t* time) {
  const int handle = pc::dos_open(name, pc::kOpenReadWrite);
  if (handle == -1) return pc::dos_last_error();
  const int r = pc::dos_get_file_time(handle, date, time);
  const uint16_t error = pc::dos_last_error();
  pc::dos_close(handle);
  if (r == 0) return 0;
  return error != 0 ? static_cast<int>(error) : static_cast<int>(pc::kDosInvalidFunction);
}

int write_settings_file() {
  char name[kPathSize], temporary[kPathSize];
  if (!make_file_name(name, source_path, "VIGILOX.001") ||
      !make_file_name(temporary, source_path, "VIGILOX.$$$")) {
    return -1;
  }
  uint16_t date = 0, time = 0;
  if (get_file_stamp(name, &date, &time) != 0) return -1;

  // The record goes to a file beside the old one, which it then replaces:
  // a failed write leaves the distribution's settings file whole.
  const int handle = pc::dos_create(temporary, 0);
  if (handle == -1) return -1;
  SettingsRecord record = builtin_settings();
  invert_bytes(&record, sizeof record);
  const int written = pc::dos_write(handle, &record, sizeof record);
  invert_bytes(&record, sizeof record);
  bool ok = written == static_cast<int>(sizeof record) && pc::dos_commit(handle) == 0 &&
            pc::dos_set_file_time(handle, date, time) == 0;
  if (pc::dos_close(handle) != 0) ok = false;
  if (ok && pc::dos_replace_file(temporary, name) != 0) ok = false;
  if (!ok) {
    pc::dos_delete(temporary);
    return -1;
  }
  return 0;
}

}  // namespace vx::install
