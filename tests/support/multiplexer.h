// Terminal multiplexers (tmux, GNU screen) for end-to-end tests: finding
// one on PATH, and a session whose server is ended with the test.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "pty_session.h"

namespace vxtest {

// The program's path on PATH, or "" when it is not installed.
inline std::string on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  for (;;) {
    const size_t colon = dirs.find(':', start);
    const std::string dir = dirs.substr(start, colon - start);
    const std::string file = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(file.c_str(), X_OK) == 0) return file;
    if (colon == std::string::npos) return "";
    start = colon + 1;
  }
}

// A program inside a multiplexer session of its own, in a pseudo-terminal.
// The session's server outlives the client the pseudo-terminal holds, so
// it is ended with the session (`quit`, a shell command).
class Multiplexed {
 public:
  Multiplexed() = default;
  Multiplexed(std::unique_ptr<PtySession> pty, std::string quit) : pty_(std::move(pty)), quit_(std::move(quit)) {}
  Multiplexed(Multiplexed&& o) noexcept : pty_(std::move(o.pty_)), quit_(std::exchange(o.quit_, {})) {}
  Multiplexed& operator=(Multiplexed&&) = delete;
  ~Multiplexed() {
    if (quit_.empty()) return;
    const int status = std::system((quit_ + " >/dev/null 2>&1").c_str());
    (void)status;  // a session that has ended already
  }
  explicit operator bool() const { return pty_ != nullptr; }
  PtySession& operator*() const { return *pty_; }
  PtySession* operator->() const { return pty_.get(); }

 private:
  std::unique_ptr<PtySession> pty_;
  std::string quit_;
};

}  // namespace vxtest
