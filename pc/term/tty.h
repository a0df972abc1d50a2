// The controlling terminal and the process's signals, for the terminal host.
//
// take() puts the terminal into raw mode (no signal keys, no flow control,
// no translation), the alternate screen, mouse reporting (1000 + 1006,
// unless the host switches it itself) and bracketed paste. release() puts back exactly what take() found, leaves
// the alternate screen, shows the cursor and discards type-ahead. release()
// is async-signal-safe: the fatal-signal handlers and the time-out of a
// stop call it as well.
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstddef>
#include <string>

namespace pc::tty {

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
bool taken();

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
void arm_poll(timespec* timeout);
// The signal that asked the program to stop, or 0.
int stop_signal();
// Whether a resize came since the last call.
bool take_resize();
// Whether a resize came that take_resize() has not taken yet.
bool resize_pending();
// The child that stop signals are passed on to while it runs (-1: none).
void set_child(pid_t pid);
// Blocks / unblocks the stop signals (around fork and set_child).
void block_stop_signals(bool block);

}  // namespace pc::tty
