// The settings file VIGILOX.001 of the distribution directory, written from
// the built-in record before it is copied.
#pragma once

#include <cstdint>

namespace vx::install {

// Replaces source_path's VIGILOX.001 by the built-in record (stored
// complemented), keeping the file's date and time: 0, or -1 when the file
// is missing, cannot be written or its date cannot be kept. The old file
// stays whole when the write fails. The source path must be the program's
// own directory (set_program_path), where write_header writes.
int write_settings_file();
// The date and time of an existing file (opened read/write): 0, or the DOS
// error.
int get_file_stamp(const char* name, uint16_t* date, uint16_t* time);
// Gives an existing file a date and time: 0, or the DOS error.
int set_file_stamp(const char* name, uint16_t date, uint16_t time);

}  // namespace vx::install
