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

ViolationState violation_state;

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
  if (settings_state.violation_header.record_count != kLogLimit) return;
  ViolationRecord tally{};
  format_stamp(tally.stamp, 0);
  std::memset(tally.password_tried, ' ', sizeof tally.password_tried);
  std::to_chars(tally.password_tried, tally.password_tried + sizeof tally.password_tried,
                violation_state.unrecorded_violations);
  tally.end = 0;
  // A failed write keeps the count in memory for this run.
  write_records_at(violation_log, &settings_state.violation_header, &tally, kLogLimit);
}

}  // namespace

void load_unrecorded_violations() {
  violation_state.unrecorded_violations = 0;
  if (settings_state.violation_header.record_count != kLogLimit) return;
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
  violation_state.unrecorded_violations = count;
}

void format_stamp(char* buffer, uint16_t number) {
  format_number(buffer, static_cast<uint16_t>(number % 1000), 256, 1, 0);
  buffer[3] = ' ';
  buffer[4] = ' ';
  format_date_field(buffer + 5, clock_state.clock_year, clock_state.clock_month,
                    clock_state.clock_day);
  buffer[13] = ' ';
  buffer[14] = ' ';
  two_digits(buffer + 15, clock_state.clock_hour);
  buffer[17] = ':';
  two_digits(buffer + 18, clock_state.clock_minute);
  buffer[20] = ':';
  two_digits(buffer + 21, clock_state.clock_second);
  buffer[23] = ' ';
}

void log_violation() {
  if (settings_state.violation_header.record_count >= kLogLimit) {
    if (violation_state.unrecorded_violations < UINT16_MAX) ++violation_state.unrecorded_violations;
    save_unrecorded_count();
    return;
  }
  settings_state.violation_header.record_count += 1;
  ViolationRecord record{};
  format_stamp(record.stamp, settings_state.violation_header.record_count);
  for (int j = 0; j < kPasswordSize; ++j) {
    const uint8_t c = password_state.password_entry[j];
    record.password_tried[j] = (c == ' ' || c == 0) ? '.' : static_cast<char>(static_cast<uint8_t>(c + j));
  }
  record.end = 0;
  if (append_records(violation_log, &settings_state.violation_header, &record) == -1) {
    violation_state.violation_save_errors += 1;
    format_stamp(violation_state.last_violation_error.stamp, 0);
    violation_state.last_violation_error.code = static_cast<uint8_t>(error_state.last_disk_error);
    settings_state.violation_header.record_count -= 1;
  } else {
    settings_state.record.new_violations += 1;
  }
  sodium_memzero(&record, sizeof record);
}

void reset_violation_state() { violation_state = {}; }

}  // namespace vx
