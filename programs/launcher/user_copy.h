// The user's copy of Vigilox (C:\VIGILOX\ on the user's drive C): made from
// the distribution directory on the first start, its program and text
// files brought up to date on every later one. The data files are the
// user's and are never touched once they are there.
#pragma once

#include <string>

namespace vx::launcher {

// The delivered files a user's copy holds.
struct CopyFile {
  const char* name;
  bool data;        // the user's once copied: only written when missing
  bool executable;  // a program: mode 0755 (texts 0644, data 0600)
};
extern const CopyFile kCopyFiles[7];

// The distribution directory for the launcher at `executable` (its real
// path): a dist/ beside it (the build tree) or ../lib/vigilox/dist
// (installed). Empty when neither holds VIGILOX.EXE.
std::string find_distribution(const std::string& executable);

// Makes `copy_dir` current from `dist_dir`: every file of kCopyFiles that
// is missing, and every program or text file whose bytes differ, is first
// written beside its place under a temporary name and flushed; only when
// all of them are written are they renamed into place, one by one. On any
// failure the temporary files are removed, the copy stays as it was and
// false comes back with *error saying what failed. `copy_dir` is made when
// missing (its parent must exist); temporary files a cut-off start left
// there are removed.
bool update_copy(const std::string& dist_dir, const std::string& copy_dir, std::string* error);

// The host directory of C:\VIGILOX\ through the drive map (the map and
// drive C made on first use, as every program makes them). Empty and
// *error when there is no drive C.
std::string user_copy_dir(std::string* error);

}  // namespace vx::launcher
