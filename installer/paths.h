// The Paths step: the target directory, checked and created level by level.
#pragma once

#include <cstdint>

namespace vx::install {

// Asks for the target path until it is ready (a value other than -1), or
// -1 after Esc in the target field. Offers the old-version search first.
int enter_paths();
// 0 or more when `path` is an absolute directory path in DOS 8.3 form on an
// existing drive, with nothing behind its last backslash; otherwise -1
// after a message.
int validate_target(const char* path);
// Makes sure every level of `path` exists, asking before it creates one:
// 0 or more, or -1 after its messages. A level that is not a directory of
// the drive itself (a link) is refused.
int ensure_directories(char* path);
// 1 when drive n (1 = A) exists, -1 otherwise.
int drive_exists(int n);
// a-z become A-Z in place until a NUL or `max` characters; returns the
// number of characters looked at.
int to_capitals(char* text, int max);
// Whether `name` is one directory name in DOS form: 1-8 characters, then
// optionally a dot and 1-3 more, all of them characters DOS allows in a
// name (no wildcard, no dot name).
bool is_directory_name(const char* name, int length);

}  // namespace vx::install
