// The violation log and the stamp that heads every log record.
#pragma once

#include <cstdint>

#include "guard/settings.h"

namespace vx {

constexpr int kStampSize = 24;

#pragma pack(push, 1)
struct ViolationRecord {
  char stamp[kStampSize];
  char password_tried[kPasswordSize];
  char end;
};
// A failed save: stamp number 000 with its date and time, and the disk
// error code at that moment.
struct SaveError {
  char stamp[kStampSize];
  uint8_t code;
};
#pragma pack(pop)
static_assert(sizeof(ViolationRecord) == 50);

extern int16_t violation_save_errors;
extern SaveError last_violation_error;

// "NNN  MM/DD/YY  HH:MM:SS " from the software clock; no terminator.
void format_stamp(char* buffer, uint16_t number);
// Appends a record for password_entry (a wrong password in run mode).
void log_violation();

}  // namespace vx
