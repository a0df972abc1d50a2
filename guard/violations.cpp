// The violation log and the stamp that heads every log record.
#include "guard/violations.h"

#include <sodium.h>

#include "guard/clock.h"
#include "guard/passwords.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"

namespace vx {

int16_t violation_save_errors = 0;
SaveError last_violation_error = no_save_error();

namespace {

// Two zero-filled digits of a clock field (0-99 whatever the value).
void two_digits(char* at, int value) {
  const int v = ((value % 100) + 100) % 100;
  format_number(at, static_cast<uint16_t>(v), 99, 1, 0);
}

}  // namespace

void format_stamp(char* buffer, uint16_t number) {
  format_number(buffer, static_cast<uint16_t>(number % 1000), 256, 1, 0);
  buffer[3] = ' ';
  buffer[4] = ' ';
  format_date_field(buffer + 5, clock_year, clock_month, clock_day);
  buffer[13] = ' ';
  buffer[14] = ' ';
  two_digits(buffer + 15, clock_hour);
  buffer[17] = ':';
  two_digits(buffer + 18, clock_minute);
  buffer[20] = ':';
  two_digits(buffer + 21, clock_second);
  buffer[23] = ' ';
}

void log_violation() {
  if (violation_header.record_count >= kLogLimit) return;
  violation_header.record_count += 1;
  ViolationRecord record{};
  format_stamp(record.stamp, violation_header.record_count);
  for (int j = 0; j < kPasswordSize; ++j) {
    const uint8_t c = password_entry[j];
    record.password_tried[j] = (c == ' ' || c == 0) ? '.' : static_cast<char>(static_cast<uint8_t>(c + j));
  }
  record.end = 0;
  if (append_records(violation_log, &violation_header, &record) == -1) {
    violation_save_errors += 1;
    format_stamp(last_violation_error.stamp, 0);
    last_violation_error.code = static_cast<uint8_t>(last_disk_error);
    violation_header.record_count -= 1;
  } else {
    settings.new_violations += 1;
  }
  sodium_memzero(&record, sizeof record);
}


void reset_violation_state() {
  violation_save_errors = 0;
  last_violation_error = no_save_error();
}

}  // namespace vx
