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

// No failure yet: '000  00/00/00  00:00:00 ' and code 0.
constexpr SaveError no_save_error() {
  SaveError e{};
  const char* text = "000  00/00/00  00:00:00 ";
  for (int i = 0; i < kStampSize; ++i) e.stamp[i] = text[i];
  return e;
}

extern int16_t violation_save_errors;
extern SaveError last_violation_error;

// "NNN  MM/DD/YY  HH:MM:SS " from the software clock; no terminator. The
// number is shown modulo 1000.
void format_stamp(char* buffer, uint16_t number);
// Appends a record for password_entry (a wrong password in run mode). A
// log that holds kLogLimit records takes no more: nothing is appended and
// nothing is counted, neither as a violation nor as a disk error.
void log_violation();

}  // namespace vx
