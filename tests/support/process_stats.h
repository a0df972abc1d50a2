// CPU time of a running process, from /proc, and a program's CPU use and
// terminal output while it runs in a pseudo-terminal.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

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

// CPU time of all the process's threads in nanoseconds (the scheduler's
// own count, finer than clock ticks), or -1.
inline long long cpu_ns(pid_t pid) {
  long long total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    std::ifstream in(task.path() / "schedstat");
    long long ns = 0;
    if (in >> ns) total += ns;
  }
  return ec ? -1 : total;
}

// A number from /proc/PID/status ("VmRSS", in kB), or -1.
inline long status_field(pid_t pid, const std::string& task, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + task + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.compare(0, name.size() + 1, name + ":") == 0) return std::stol(line.substr(name.size() + 1));
  }
  return -1;
}

// Times the process's threads were switched out (each a wake-up after).
inline long long context_switches(pid_t pid) {
  long long total = 0;
  std::error_code ec;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec)) {
    const std::string t = "/task/" + task.path().filename().string();
    total += status_field(pid, t, "voluntary_ctxt_switches") + status_field(pid, t, "nonvoluntary_ctxt_switches");
  }
  return total;
}

// The shared objects a process has mapped, by path.
inline std::set<std::string> shared_objects(pid_t pid) {
  std::set<std::string> found;
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.find('/');
    if (slash != std::string::npos && line.find(".so", slash) != std::string::npos) {
      found.insert(line.substr(slash));
    }
  }
  return found;
}

// The processes whose parent is `pid` (its children, zombies included).
inline std::vector<pid_t> child_processes(pid_t pid) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const size_t paren = line.rfind(')');
    if (paren == std::string::npos) continue;
    std::istringstream rest(line.substr(paren + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == pid) found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// True while `pid` runs: it exists and is not a zombie.
inline bool process_running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] != 'Z';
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
