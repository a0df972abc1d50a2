#include "pc/term/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/pc.h"

namespace pc {

namespace {

constexpr uint8_t kFailed = PrinterPort::kReady | kPrinterIoError;
constexpr int kStallMs = 500;  // a command that takes no byte for this long times out

}  // namespace

PrinterPort::PrinterPort(PrinterSetting setting) : setting_(std::move(setting)) {}

PrinterPort::~PrinterPort() {
  if (file_fd_ >= 0) ::close(file_fd_);
  end_job();
  reap();
}

bool PrinterPort::open_file() {
  if (file_fd_ >= 0) return true;
  // Printouts hold logged passwords and messages: owner-only.
  file_fd_ = ::open(setting_.target.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY,
                    0600);
  return file_fd_ >= 0;
}

bool PrinterPort::start_job() {
  if (job_fd_ >= 0) return true;
  // A job that ended by itself must come back as an error, not kill us.
  ::signal(SIGPIPE, SIG_IGN);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // The job: its own session, so it neither reads our terminal nor gets
    // its signals; its output goes nowhere, so it cannot draw on our screen.
    ::setsid();
    ::dup2(fds[0], 0);
    int null = ::open("/dev/null", O_WRONLY);
    if (null >= 0) {
      ::dup2(null, 1);
      ::dup2(null, 2);
    }
    ::signal(SIGPIPE, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execl("/bin/sh", "sh", "-c", setting_.target.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  ::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK);
  job_fd_ = fds[1];
  job_pid_ = pid;
  return true;
}

void PrinterPort::end_job() {
  if (job_fd_ < 0) return;
  ::close(job_fd_);
  job_fd_ = -1;
  ended_.push_back(job_pid_);
  job_pid_ = -1;
}

void PrinterPort::reap() {
  for (size_t i = 0; i < ended_.size();) {
    int st = 0;
    pid_t r = ::waitpid(ended_[i], &st, WNOHANG);
    if (r == ended_[i] || (r < 0 && errno == ECHILD)) {
      ended_.erase(ended_.begin() + static_cast<std::ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

uint8_t PrinterPort::write(uint8_t byte, int64_t now_ns) {
  switch (setting_.kind) {
    case PrinterSetting::None:
      return kPrinterTimeout;
    case PrinterSetting::File: {
      if (!open_file()) return kFailed;
      for (;;) {
        ssize_t n = ::write(file_fd_, &byte, 1);
        if (n == 1) return kReady;
        if (n < 0 && errno == EINTR) continue;
        // Reopened at the next byte: the file may come back.
        ::close(file_fd_);
        file_fd_ = -1;
        return kFailed;
      }
    }
    case PrinterSetting::Command: {
      if (!start_job()) return kFailed;
      last_byte_ns_ = now_ns;
      for (;;) {
        ssize_t n = ::write(job_fd_, &byte, 1);
        if (n == 1) return kReady;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
          pollfd p{job_fd_, POLLOUT, 0};
          int r = ::poll(&p, 1, kStallMs);
          if (r > 0 && (p.revents & POLLOUT)) continue;
          if (r == 0) return kPrinterTimeout;
          if (r < 0 && errno == EINTR) continue;
        }
        end_job();  // the command ended or failed: the next byte starts a new job
        return kFailed;
      }
    }
  }
  return kFailed;
}

uint8_t PrinterPort::status() {
  switch (setting_.kind) {
    case PrinterSetting::None:
      return kPrinterTimeout;
    case PrinterSetting::File:
      return open_file() ? kReady : kFailed;
    case PrinterSetting::Command:
      return kReady;
  }
  return kFailed;
}

void PrinterPort::poll(int64_t now_ns) {
  if (job_fd_ >= 0 && now_ns - last_byte_ns_ >= kJobIdleNs) end_job();
  if (!ended_.empty()) reap();
}

}  // namespace pc
