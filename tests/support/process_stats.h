// CPU time of a running process, from /proc, and a program's CPU use and
// terminal output while it runs in a pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "pty_session.h"

namespace vxtest {

// utime + stime of a process in clock ticks, or -1.
inline long cpu_ticks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream fields(text.substr(close + 2));
  std::string f;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> f; ++i) {  // field 3 is the state
    if (i == 14) utime = std::stol(f);
    if (i == 15) stime = std::stol(f);
  }
  return utime + stime;
}

struct CpuUse {
  double seconds = 0;      // the time measured
  double percent = 0;      // CPU of one core used in it
  double bytes_per_s = 0;  // everything the program wrote to the terminal, per second
};

// Reads the program's output for `period` and measures what it used.
inline CpuUse measure_cpu(PtySession& pty, std::chrono::milliseconds period) {
  const long before = cpu_ticks(pty.pid());
  const auto start = std::chrono::steady_clock::now();
  pty.read_for(period);
  const long after = cpu_ticks(pty.pid());
  CpuUse use;
  use.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double used = static_cast<double>(after - before) / static_cast<double>(sysconf(_SC_CLK_TCK));
  use.percent = 100.0 * used / use.seconds;
  use.bytes_per_s = static_cast<double>(pty.output().size()) / use.seconds;
  return use;
}

}  // namespace vxtest
