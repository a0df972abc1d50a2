// The violation log: the stamp, the record of a wrong password, failed
// appends and the limit of the log.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "guard/passwords.h"
#include "guard/violations.h"
#include "support/guard_fixture.h"
#include "support/guard_lock_helpers.h"
#include "toolkit/errors.h"

namespace {

using vxtest::GuardPc;

// Fills the password entry in its kept form: 25 bytes, blanks as they are and every other
// character lowered by its position. "abc" becomes 61h three times, "a b" becomes 61h, 20h, 60h.
// Characters after the 25th are dropped.
void set_entry(const std::string& typed) {
  std::memset(vx::password_state.password_entry, ' ', 25);
  for (size_t i = 0; i < typed.size() && i < 25; ++i) {
    if (typed[i] != ' ')
      vx::password_state.password_entry[i] =
          static_cast<uint8_t>(static_cast<uint8_t>(typed[i]) - i);
  }
}

// Record n (from 0) of the log as stored, in plain form.
vx::ViolationRecord record_at(const GuardPc& g, size_t n) {
  const auto plain = g.plain("VIGILOX.003");
  vx::ViolationRecord r{};
  // The header takes the first 50 bytes, so record n ends at 50 + (n + 1) * 50; record 1 fills
  // bytes 100 to 149.
  EXPECT_GE(plain.size(), 50 + (n + 1) * 50);
  // A failed EXPECT_GE does not leave the function, so the length is tested again before the copy.
  // A log that is too short gives a record of zeros.
  if (plain.size() >= 50 + (n + 1) * 50) std::memcpy(&r, plain.data() + 50 + n * 50, 50);
  return r;
}

uint16_t stored_count(const GuardPc& g) {
  const auto plain = g.plain("VIGILOX.003");
  // The count is the last word of the header, low byte first: 250 is stored as FAh 00h. A log
  // shorter than its header counts as 0.
  return plain.size() < 50 ? 0 : static_cast<uint16_t>(plain[48] | (plain[49] << 8));
}

// A plain log whose header counts `count` records, with `slots` records
// of zeros behind it.
std::vector<uint8_t> log_counting(uint16_t count, size_t slots) {
  // The slots are independent of the count, so a log can hold a record that its header does not
  // count: 250 counted with 251 slots leaves one behind the limit.
  std::vector<uint8_t> log(50 + slots * 50, 0);
  vx::LogHeader header{};
  std::memcpy(header.id_text, vx::builtin_id_text(), sizeof header.id_text);
  header.record_count = count;
  std::memcpy(log.data(), &header, 50);
  return log;
}

// The stamp has room for three digits of the number and two of the year, and the leading ones are
// cut off: 1234 shows as 234 and year 126 as 26.
TEST(GuardViolations, StampFormat) {
  struct Case {
    uint16_t number;
    int year, month, day, hour, minute, second;  // year as the clock keeps it: year - 1900
    const char* stamp;
  } cases[] = {
      {7, 94, 3, 7, 14, 5, 9, "007  03/07/94  14:05:09 "},
      {1, 100, 1, 1, 0, 0, 0, "001  01/01/00  00:00:00 "},
      {250, 126, 12, 31, 23, 59, 59, "250  12/31/26  23:59:59 "},
      {0, 99, 10, 2, 9, 30, 1, "000  10/02/99  09:30:01 "},
      {1234, 100, 1, 1, 0, 0, 0, "234  01/01/00  00:00:00 "},
  };
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    for (const Case& c : cases) {
      vx::clock_state.clock_year = static_cast<int16_t>(c.year);
      vx::clock_state.clock_month = static_cast<int16_t>(c.month);
      vx::clock_state.clock_day = static_cast<int16_t>(c.day);
      vx::clock_state.clock_hour = static_cast<int16_t>(c.hour);
      vx::clock_state.clock_minute = static_cast<int16_t>(c.minute);
      vx::clock_state.clock_second = static_cast<int16_t>(c.second);
      char buffer[25];
      // A marker behind the 24 characters of the stamp: format_stamp must fill exactly those and
      // add no closing zero.
      buffer[24] = '#';
      vx::format_stamp(buffer, c.number);
      EXPECT_EQ(std::string(buffer, 24), c.stamp);
      EXPECT_EQ(buffer[24], '#');
    }
  });
}

TEST(GuardViolations, RecordsWhatWasTyped) {
  auto options = vxtest::guard_options();
  options.start = {2000, 1, 1, 6, 0, 0, 5, 0};
  GuardPc g(options);
  const std::string full = "ABCDEFGHIJKLMNOPQRSTUVWX~";
  struct Case {
    std::string typed;
    // The password field expected in the log. Blanks come out as dots, whether typed or left over,
    // so "a b" is kept as "a.b" and 22 dots.
    std::string tried;
  } cases[] = {
      {"abc", "abc" + std::string(22, '.')},
      {"a b", "a.b" + std::string(22, '.')},
      {full, full},
      {"", std::string(25, '.')},
  };
  g.host.run([&] {
    g.start_guard();
    for (size_t n = 0; n < std::size(cases); ++n) {
      set_entry(cases[n].typed);
      vx::log_violation();
      EXPECT_EQ(vx::settings_state.violation_header.record_count, n + 1);
      EXPECT_EQ(vx::settings_state.record.new_violations, n + 1);
      if (n == 0) {
        EXPECT_EQ(g.bytes("VIGILOX.003").size(), 100u) << "header and one record";
        const auto head = g.plain("VIGILOX.003");
        EXPECT_EQ(std::string(head.begin(), head.begin() + 48),
                  std::string(vx::builtin_id_text(), 48))
            << "a new log starts with the id text of the settings record";
      }
    }
  });
  // Read from the file after the run, so this checks the header on disk and not the copy in
  // settings_state.
  EXPECT_EQ(stored_count(g), std::size(cases));
  for (size_t n = 0; n < std::size(cases); ++n) {
    const auto r = record_at(g, n);
    // The number is the record's place counted from 1. The time is compared only as far as the
    // minutes, because the clock may move on by seconds while the entries are logged.
    const std::string stamp(r.stamp, 24);
    EXPECT_EQ(stamp.substr(0, 15), (n == 0 ? "001" : "00" + std::to_string(n + 1)) + "  01/01/00  ");
    EXPECT_EQ(stamp.substr(15, 6), "00:00:");
    EXPECT_EQ(std::string(r.password_tried, 25), cases[n].tried);
    // 24 bytes of stamp and 25 of password leave one byte of the 50, and it has to be zero.
    EXPECT_EQ(r.end, 0);
  }
  EXPECT_EQ(vx::violation_state.violation_save_errors, 0);
}

TEST(GuardViolations, FailedAppendIsCountedAndTheNumberReused) {
  GuardPc g;
  g.host.run([&] {
    g.start_guard();
    set_entry("first");
    vx::log_violation();
    ASSERT_EQ(vx::settings_state.violation_header.record_count, 1);

    set_entry("lost");
    // Writes are counted from here: the append of "first" is already done, and the next write is
    // the one that fails.
    g.host.fail_nth(pc::DosOp::write, 1, pc::Fault{EIO, -1});
    vx::log_violation();
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 1);
    EXPECT_EQ(vx::settings_state.record.new_violations, 1);
    EXPECT_EQ(vx::violation_state.violation_save_errors, 1);
    char now[24];
    // The first 13 characters are the number, two blanks and the date. The time is left out, as it
    // may differ between the two stamps.
    vx::format_stamp(now, 0);
    EXPECT_EQ(std::string(vx::violation_state.last_violation_error.stamp, 13),
              std::string(now, 13));
    EXPECT_EQ(std::string(vx::violation_state.last_violation_error.stamp, 3), "000");
    EXPECT_EQ(vx::violation_state.last_violation_error.code,
              static_cast<uint8_t>(vx::error_state.last_disk_error));
    EXPECT_EQ(vx::error_state.last_disk_error, 10) << "a write fault";

    set_entry("second");
    vx::log_violation();
    EXPECT_EQ(vx::settings_state.violation_header.record_count, 2);
    // A later success does not clear the count of errors.
    EXPECT_EQ(vx::violation_state.violation_save_errors, 1);
  });
  // The header and two records: the failed append left no gap, and "second" took the slot and the
  // number meant for "lost".
  EXPECT_EQ(g.bytes("VIGILOX.003").size(), 150u);
  EXPECT_EQ(stored_count(g), 2);
  EXPECT_EQ(std::string(record_at(g, 1).stamp, 3), "002");
  EXPECT_EQ(std::string(record_at(g, 1).password_tried, 6), "second");
}

// No machine is started here. The test reads the state as it stands, so an error left behind by
// another test in the same process would make it fail.
TEST(GuardViolations, ErrorMemoryStartsEmpty) {
  EXPECT_EQ(std::string(vx::violation_state.last_violation_error.stamp, 24),
            "000  00/00/00  00:00:00 ");
  EXPECT_EQ(vx::violation_state.last_violation_error.code, 0);
  EXPECT_EQ(vx::violation_state.violation_save_errors, 0);
}

TEST(GuardViolations, LogStopsAtItsLimit) {
  GuardPc g;
  // A log one record short of the limit.
  const std::vector<uint8_t> log = log_counting(249, 249);
  g.write_plain("VIGILOX.003", log.data(), log.size());
  g.host.run([&] {
    g.start_guard();
    // log_violation goes on from the count in settings_state, so the prepared header is loaded
    // there first: 249 makes the next record number 250.
    ASSERT_EQ(vx::read_header(vx::violation_log, &vx::settings_state.violation_header), 50);
    set_entry("last");
    vx::log_violation();
    EXPECT_EQ(vx::settings_state.violation_header.record_count, vx::kLogLimit);
    EXPECT_EQ(vx::settings_state.record.new_violations, 1);
    EXPECT_EQ(vx::violation_state.unrecorded_violations, 0);
    vx::load_unrecorded_violations();
    EXPECT_EQ(vx::violation_state.unrecorded_violations, 0)
        << "a full log of an older run holds no count";
    set_entry("refused");
    vx::log_violation();
    set_entry("refused too");
    vx::log_violation();
    EXPECT_EQ(vx::settings_state.violation_header.record_count, vx::kLogLimit);
    EXPECT_EQ(vx::settings_state.record.new_violations, 1);
    EXPECT_EQ(vx::violation_state.violation_save_errors, 0) << "a full log is no disk error";
    EXPECT_EQ(vx::violation_state.unrecorded_violations, 2);
    // A new run reads the count back.
    vx::violation_state.unrecorded_violations = 0;
    ASSERT_EQ(vx::read_header(vx::violation_log, &vx::settings_state.violation_header), 50);
    vx::load_unrecorded_violations();
    // The variable was set to 0 above, so the 2 can only come from the file.
    EXPECT_EQ(vx::violation_state.unrecorded_violations, 2);
  });
  // The count lies behind the 250 counted records; nothing typed is in it.
  EXPECT_EQ(g.bytes("VIGILOX.003").size(), 50u + 251u * 50u);
  EXPECT_EQ(stored_count(g), 250);
  EXPECT_EQ(std::string(record_at(g, 249).stamp, 3), "250");
  EXPECT_EQ(std::string(record_at(g, 249).password_tried, 4), "last");
  // Slot 250, at byte 12,550, holds the tally in the shape of a record: number 000, and the count
  // as digits padded with blanks in the password field. Both refusals share this one slot, so the
  // file ends at 251 slots.
  const vx::ViolationRecord tally = record_at(g, 250);
  EXPECT_EQ(std::string(tally.stamp, 3), "000");
  EXPECT_EQ(std::string(tally.password_tried, 25), "2" + std::string(24, ' '));
}

// The setup console says at its entry how many violations went unrecorded.
TEST(GuardViolations, TheConsoleReportsUnrecordedViolations) {
  GuardPc g;
  std::vector<uint8_t> log = log_counting(250, 251);
  // Offset 24 skips the stamp, so the text lands in the password field of slot 250, in the form
  // log_violation gives a tally.
  std::memcpy(log.data() + 50 + 250 * 50 + 24, "17                       ", 25);
  g.write_plain("VIGILOX.003", log.data(), log.size());
  bool reported = false;
  g.host.wait_ticks(4).type("Owner\r").wait_ticks(4).type("y").wait_ticks(60);
  g.host.type("VIGILOX\r");
  // The log-full warning comes first; each box is looked at, then answered.
  for (int i = 0; i < 3; ++i) {
    g.host.wait_ticks(8).checkpoint([&] {
      // The result is gathered over all three boxes, so it does not matter which of them carries
      // the message.
      reported = reported || vxtest::row_with(g.host, "17 further violations were not recorded") >= 0;
    });
    g.host.type("\r");
  }
  g.host.set_idle_limit(4);
  g.run_guard();
  EXPECT_TRUE(reported);
}

}  // namespace
