// The recovery file VXPAINT.SAV beside the screens file: the picture with
// unsaved changes, written when the terminal goes away, offered at the
// next start.
#pragma once

#include "records/record_file.h"

namespace vx::paint {

extern const FileSpec recovery_file;

// The hang-up hook: writes the picture when it holds unsaved changes.
void save_recovery_file();
// Start-up: when a recovery file is there, asks "Recover the unsaved
// screen?". Yes makes its picture the current, changed, untitled one; Yes
// and No remove the file; any other answer keeps it for the next start.
void offer_recovery();

}  // namespace vx::paint
