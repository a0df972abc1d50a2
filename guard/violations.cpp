// The violation log and the stamp that heads every log record.
#include "guard/violations.h"

#include <sodium.h>

#include <charconv>
#include <cstring>

#include "guard/clock.h"
#include "guard/passwords.h"
#include "toolkit/errors.h"
#include "toolkit/screen.h"

namespace vx {

int16_t violation_save_errors = 0;
SaveError last_violation_error = no_save_error();
uint16_t unrecorded_violations = 0;

namespace {

// Two zero-filled digits of a clock field (0-99 whatever the value).
void two_digits(char* at, int value) {
  const int v = ((value % 100) + 100) % 100;
  format_number(at, static_cast<uint16_t>(v), 99, 1, 0);
}

// The record that keeps the count of unrecorded violations, in the slot
// after the last one a full log counts. Only a log that counts exactly
// kLogLimit records has that slot free.
void save_unrecorded_count() {
  if (violation_header.record_count != kLogLimit) return;
  ViolationRecord tally{};
  format_stamp(tally.stamp, 0);
  std::memset(tally.password_tried, ' ', sizeof tally.password_tried);
  std::to_chars(tally.password_tried, tally.password_tried + sizeof tally.password_tried,
                unrecorded_violations);
  tally.end = 0;
  // A failed write keeps the count in memory for this run.
  write_records_at(violation_log, &violation_header, &tally, kLogLimit);
}

}  // namespace

void load_unrecorded_violations() {
  unrecorded_violations = 0;
  if (violation_header.record_count != kLogLimit) return;
  ViolationRecord buffer[12];  // one read's worth of records
  static_assert(sizeof buffer == 12 * sizeof(ViolationRecord));
  if (read_records(violation_log, buffer, kLogLimit) < static_cast<int>(sizeof(ViolationRecord))) return;
  const char* text = buffer[0].password_tried;
  uint16_t count = 0;
  const auto [end, error] = std::from_chars(text, text + kPasswordSize, count);
  if (error != std::errc() || end == text) return;
  for (const char* p = end; p < text + kPasswordSize; ++p) {
    if (*p != ' ') return;  // not a count: nothing is taken from it
  }
  unrecorded_violations = count;
}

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
  if (violation_header.record_count >= kLogLimit) {
    if (unrecorded_violations < UINT16_MAX) ++unrecorded_violations;
    save_unrecorded_count();
    return;
  }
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
    last_violation_error.code = static_cast<uint8_t>(error_state.last_disk_error);
    violation_header.record_count -= 1;
  } else {
    settings.new_violations += 1;
  }
  sodium_memzero(&record, sizeof record);
}


void reset_violation_state() {
  violation_save_errors = 0;
  last_violation_error = no_save_error();
  unrecorded_violations = 0;
}

}  // namespace vx
