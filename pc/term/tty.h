// The controlling terminal and the process's signals, for the terminal host.
//
// take() puts the terminal into raw mode (no signal keys, no flow control,
// no translation), the alternate screen, mouse reporting (1000 + 1006,
// unless the host switches it itself) and bracketed paste. release() puts back exactly what take() found, leaves
// the alternate screen, shows the cursor and discards type-ahead. release()
// is async-signal-safe: the fatal-signal handlers and the time-out of a
// stop call it as well.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <cstddef>
#include <string>

namespace pc::tty {

// What the signal handlers and take()/release() leave for the host, in one
// place the host reads inline: an idle tick looks at all of it.
struct SignalFlags {
  volatile sig_atomic_t taken = 0;   // the terminal is in raw mode, ours
  volatile sig_atomic_t stop = 0;    // the signal that asked to stop, or 0
  volatile sig_atomic_t resize = 0;  // a resize not taken yet
  timespec* volatile poll_timeout = nullptr;  // see arm_poll
};
extern SignalFlags signal_flags;

// Writes all of `data`, waiting up to about a second in all while the
// terminal is not ready. Async-signal-safe.
enum class WriteResult { Done, Stalled, Gone };
WriteResult write_fully(int fd, const char* data, size_t size);

bool take(int in_fd, int out_fd, std::string* error, bool mouse = true);
// Mouse reporting on (1000 with SGR 1006 reports) and off; release() always
// switches it off.
inline constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
inline constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";
void release();
inline bool taken() { return signal_flags.taken != 0; }

// Handlers: SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU, SIGSTKFLT and the
// real-time signals ask the program to stop (the first one counts; with a
// child running it is passed on to the child, otherwise the process is
// ended after a second when the program has not come back); SIGWINCH notes
// a resize; fatal signals restore the terminal and then take their course.
// SIGPIPE, SIGXFSZ (a write past a file-size limit fails with EFBIG), the
// job-control stops, SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGALRM, SIGVTALRM,
// SIGPROF and SIGURG are ignored.
void install_signal_handlers();
// Every signal the handlers above took back to its default action (in a
// child before its exec).
void default_signal_actions();
// The time-out of the host's next poll: a handler that runs before the
// poll begins sets it to zero, so that the poll returns at once (one that
// runs during the poll interrupts it). The host arms it with the poll's
// time-out, then looks at stop_signal() and resize_pending(), then polls with
// it, then disarms it (null). No descriptor of its own to poll.
inline void arm_poll(timespec* timeout) {
  signal_flags.poll_timeout = timeout;
  // Armed before the flags are looked at, disarmed only after the poll.
  std::atomic_signal_fence(std::memory_order_seq_cst);
}
// The signal that asked the program to stop, or 0.
inline int stop_signal() { return signal_flags.stop; }
// Whether a resize came since the last call.
inline bool take_resize() {
  if (!signal_flags.resize) return false;
  signal_flags.resize = 0;
  return true;
}
// Whether a resize came that take_resize() has not taken yet.
inline bool resize_pending() { return signal_flags.resize != 0; }
// The child that stop signals are passed on to while it runs (-1: none).
void set_child(pid_t pid);
// Blocks / unblocks the stop signals (around fork and set_child).
void block_stop_signals(bool block);

}  // namespace pc::tty
