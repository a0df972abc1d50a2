// The settings file VIGILOX.001 of the new copy, written from the built-in
// record after the files are copied. The source directory is only read.
#pragma once

#include <cstdint>

namespace vx::install {

// Writes the built-in record (stored complemented) as target_path's
// VIGILOX.001, replacing it whole (a temporary file beside it, flushed and
// renamed), and gives it the date and time of source_path's VIGILOX.001
// (the file is opened for reading only; when it has none, the file keeps
// the time of the write): 0, or -1 when the file cannot be written or its
// date cannot be set. A failed write leaves the target's old file whole.
int write_settings_file();
// The date and time of an existing file (opened read/write): 0, or the DOS
// error.
int get_file_stamp(const char* name, uint16_t* date, uint16_t* time);
// Gives an existing file a date and time: 0, or the DOS error.
int set_file_stamp(const char* name, uint16_t date, uint16_t time);

}  // namespace vx::install
