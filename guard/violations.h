// The violation log and the stamp that heads every log record.
#pragma once

#include <cstdint>

#include "guard/settings.h"
#include "records/log_records.h"

namespace vx {

struct ViolationState {
  // Violations that could not be saved, and the last such failure.
  int16_t violation_save_errors = 0;
  SaveError last_violation_error = no_save_error();
  // Wrong passwords the full log could not take. Kept across runs in the
  // log's slot kLogLimit, behind the counted records, where no reader of
  // the log looks: the stamp of the latest, the count in decimal in place
  // of a password. It goes when the log is deleted.
  uint16_t unrecorded_violations = 0;
};
extern ViolationState violation_state;

// "NNN  MM/DD/YY  HH:MM:SS " from the software clock; no terminator. The
// number is shown modulo 1000.
void format_stamp(char* buffer, uint16_t number);
// Appends a record for password_entry (a wrong password in run mode). A
// log that holds kLogLimit records takes no more: nothing is appended and
// it counts neither as a new violation nor as a disk error, but as an
// unrecorded one.
void log_violation();

// Reads the count of unrecorded violations from a full log (after violation_header is loaded).
void load_unrecorded_violations();

// No failed violation save, none unrecorded yet (start-up state).
void reset_violation_state();

}  // namespace vx
