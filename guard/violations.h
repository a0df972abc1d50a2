// The violation log and the stamp that heads every log record.
#pragma once

#include <cstdint>

#include "guard/settings.h"
#include "records/log_records.h"

namespace vx {

extern int16_t violation_save_errors;
extern SaveError last_violation_error;

// "NNN  MM/DD/YY  HH:MM:SS " from the software clock; no terminator. The
// number is shown modulo 1000.
void format_stamp(char* buffer, uint16_t number);
// Appends a record for password_entry (a wrong password in run mode). A
// log that holds kLogLimit records takes no more: nothing is appended and
// nothing is counted, neither as a violation nor as a disk error.
void log_violation();


// No failed violation save yet (start-up state).
void reset_violation_state();

}  // namespace vx
