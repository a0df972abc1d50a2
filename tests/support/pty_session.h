// A program in a pseudo-terminal, for end-to-end tests and benchmarks: its
// output read into a VtermScreen, keys sent, resizes and signals, waits on
// conditions with deadlines, and the exit status.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "vterm_screen.h"

namespace vxtest {

struct PtyOptions {
  int rows = 25, columns = 80;
  bool alt_screen = true;  // false: the terminal has no alternate screen
  // Set on top of the base environment (PATH and TMPDIR as the test has
  // them, HOME, XDG_CONFIG_HOME, XDG_DATA_HOME in a fresh temporary
  // directory, TERM=xterm-256color, SDL_AUDIODRIVER=dummy); an empty value
  // unsets the variable.
  std::vector<std::pair<std::string, std::string>> env;
  // Written to $XDG_CONFIG_HOME/vigilox/pc.ini before the start when not empty.
  std::string pc_ini;
};

class PtySession {
 public:
  using Clock = std::chrono::steady_clock;

  PtySession(const std::string& program, const std::vector<std::string>& args,
             PtyOptions options = {});
  ~PtySession();  // kills the program if it still runs, removes the directory
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  pid_t pid() const { return pid_; }
  const std::string& home() const { return home_; }  // the temporary directory
  VtermScreen& screen() { return screen_; }

  void send(const std::string& bytes);
  void resize(int rows, int columns);
  void signal(int sig);
  // Closes the pseudo-terminal's master side: the program loses its terminal.
  void hang_up();

  // Reads output until `done()` holds or `timeout` passes; whether it held.
  bool wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout);
  // Reads output for the whole of `period` (for measuring output).
  void read_for(std::chrono::milliseconds period);
  // The same, waking only when output comes: no look for the program's end
  // meanwhile (read_for looks every 10 ms), so that a benchmark's reading
  // does not disturb the programs it measures.
  void listen_for(std::chrono::milliseconds period);
  bool wait_row_contains(int row, const std::string& text, std::chrono::milliseconds timeout);
  // Waits for the program to end; whether it ended in time.
  bool wait_exit(std::chrono::milliseconds timeout);
  bool exited() const { return exited_; }
  // The shell's view of the exit: the code, or 128 + the signal.
  int exit_status() const { return exit_status_; }
  bool killed_by_signal() const { return signalled_; }

  // Everything the program wrote to the terminal / to its standard error.
  const std::string& output() const { return output_; }
  const std::string& error_output() const { return stderr_; }
  // The terminal's modes as the program left them (read on our own
  // descriptor of the terminal's slave side, kept open for this).
  termios terminal_modes() const;
  // Bytes waiting in the terminal's input queue (typed but not read).
  int unread_input() const;

 private:
  // One round: read what is there, waiting at most until `until`.
  // Reads what there is, waiting up to `until` but no longer than
  // `look_ms` (for a look at the program's end).
  void pump(Clock::time_point until, int look_ms = kExitCheckMs);
  static constexpr int kExitCheckMs = 10;
  void check_exit();

  VtermScreen screen_;
  pid_t pid_ = -1;
  int master_ = -1, slave_ = -1, err_ = -1;
  std::string home_;
  std::string output_, stderr_;
  bool exited_ = false, signalled_ = false;
  int exit_status_ = -1;
};

std::string row_text(VtermScreen& screen, int row);

}  // namespace vxtest
