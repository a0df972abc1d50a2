/*
 * Reads the host's monotonic clock as one nanosecond count and its real-time clock as a local date
 * and time.
 */
#include "pc/term/host_clock.h"

#include <time.h>

#include <ctime>

namespace pc {

[[gnu::hot]] int64_t monotonic_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

LocalDateTime wall_time() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  time_t t = ts.tv_sec;
  localtime_r(&t, &tm);
  // Nanoseconds become hundredths of a second, 0 to 99: 250,000,000 gives 25.
  return date_time_of(tm, static_cast<int>(ts.tv_nsec / 10'000'000));
}

}  // namespace pc
