// An older installation: searching a drive for its guard program, and
// deleting its files from the target directory.
#pragma once

#include <cstdint>

#include "installer/flow.h"
#include "toolkit/types.h"

namespace vx::install {

// How deep the search goes below a drive's root.
constexpr int kMaxSearchDepth = 32;

// Offers to search a drive for an old VIGILOX.EXE; an accepted match
// becomes the target path.
void offer_old_version_search();
// Walks the drive depth-first from search_directory (each directory before
// its subdirectories), asking about every match; stops at a Yes or a
// critical error (the caller sets last_disk_error to -1 first). Never
// enters a linked directory, never goes deeper than kMaxSearchDepth.
void search_drive();
// "Match Found!": the answer; on Yes the target path becomes `directory`.
KeyCode confirm_match(const char* directory, const char* name);
// Deletes the old version's files from the target path on request: 0, or
// -1 when the user declined or gave up.
int delete_old_files();

}  // namespace vx::install
