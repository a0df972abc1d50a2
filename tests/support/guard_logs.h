// Message and violation logs for the guard's scenario tests: records whose
// stamps carry their numbers, and the log files written as run mode writes
// them (header, then the records, all complemented).
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "guard/messages.h"
#include "guard/violations.h"
#include "support/guard_fixture.h"

namespace vxtest {

// "NNN  12/20/26  HH:MM:SS " for record number n.
inline std::string stamp_of(int n) {
  char s[32];
  std::snprintf(s, sizeof s, "%03d  12/20/26  %02d:%02d:%02d ", n % 1000, n / 3600 % 24,
                n / 60 % 60, n % 60);
  return std::string(s, vx::kStampSize);
}

// What violation n holds as the typed password: "PW<n>" then dots.
inline std::string tried_of(int n) {
  std::string p = "PW" + std::to_string(n);
  p.resize(vx::kPasswordSize, '.');
  return p;
}

inline vx::ViolationRecord violation_of(int n) {
  vx::ViolationRecord r{};
  std::memcpy(r.stamp, stamp_of(n).data(), vx::kStampSize);
  std::memcpy(r.password_tried, tried_of(n).data(), vx::kPasswordSize);
  return r;
}

// A message whose lines are the texts given (each ends with a hard break).
inline vx::MessageRecord message_of(int n, const std::vector<std::string>& lines) {
  vx::MessageRecord r{};
  std::memcpy(r.stamp, stamp_of(n).data(), vx::kStampSize);
  size_t at = 0;
  for (const std::string& line : lines) {
    std::memcpy(r.message_text + at, line.data(), line.size());
    at += line.size() + 1;
  }
  return r;
}
inline vx::MessageRecord message_of(int n) {
  return message_of(n, {"Message " + std::to_string(n), "second line"});
}

// A log file: a header counting `counted` records, then the records.
template <class Record>
void write_log(const GuardPc& g, const char* name, uint16_t counted,
               const std::vector<Record>& records) {
  std::vector<uint8_t> plain(sizeof(vx::LogHeader) + records.size() * sizeof(Record));
  vx::LogHeader h{};
  std::memcpy(h.id_text, vx::builtin_id_text(), vx::kIdTextSize);
  h.record_count = counted;
  std::memcpy(plain.data(), &h, sizeof h);
  if (!records.empty()) {
    std::memcpy(plain.data() + sizeof h, records.data(), records.size() * sizeof(Record));
  }
  g.write_plain(name, plain.data(), plain.size());
}

inline void write_violations(const GuardPc& g, int count, int counted = -1) {
  std::vector<vx::ViolationRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back(violation_of(i));
  write_log(g, "VIGILOX.003", static_cast<uint16_t>(counted < 0 ? count : counted), records);
}

inline void write_messages(const GuardPc& g, int count, int counted = -1) {
  std::vector<vx::MessageRecord> records;
  for (int i = 1; i <= count; ++i) records.push_back(message_of(i));
  write_log(g, "VIGILOX.004", static_cast<uint16_t>(counted < 0 ? count : counted), records);
}

}  // namespace vxtest
