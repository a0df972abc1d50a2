// The printer ports of the terminal host: LPTn as a file that is appended
// to, a command that the bytes are piped to, or nothing.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

#include "pc/term/host_settings.h"

namespace pc {

class PrinterPort {
 public:
  // A command job ends after this long without a byte.
  static constexpr int64_t kJobIdleNs = 5'000'000'000;
  static constexpr uint8_t kReady = 0x90;  // not busy, selected

  explicit PrinterPort(PrinterSetting setting);
  ~PrinterPort();
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // Sends one byte; the status after it (ready, or the failure bits).
  uint8_t write(uint8_t byte, int64_t now_ns);
  // The status now, without sending.
  uint8_t status();
  // Ends a command job that has been idle for kJobIdleNs; reaps ended jobs.
  void poll(int64_t now_ns);
  bool job_running() const { return job_fd_ >= 0; }
  // Whether poll() has nothing to do: no job, none to reap. Only a byte
  // sent starts a job.
  bool idle() const { return job_fd_ < 0 && ended_.empty(); }

 private:
  bool open_file();
  bool start_job();
  void end_job();
  void reap();

  PrinterSetting setting_;
  int file_fd_ = -1;
  int job_fd_ = -1;
  pid_t job_pid_ = -1;
  int64_t last_byte_ns_ = 0;
  std::vector<pid_t> ended_;  // jobs whose pipe is closed, not yet reaped
};

}  // namespace pc
