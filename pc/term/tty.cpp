#include "pc/term/tty.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace pc::tty {

SignalFlags signal_flags;

namespace {

constexpr char kEnter[] = "\x1b[?1049h\x1b[H\x1b[2J\x1b[?2004h";
// Leaving clears the screen first: a terminal without an alternate screen
// is left blank with the cursor at the top, not with the last picture;
// G0 goes back to ASCII after the 7-bit output's DEC graphics.
constexpr char kLeave[] = "\x1b[0m\x1b(B\x1b[H\x1b[2J\x1b[0 q\x1b[?25h\x1b[?2004l\x1b[?1006l\x1b[?1000l\x1b[?1049l";

// Read by signal handlers: plain values set before the handlers can see them.
int g_in = -1, g_out = -1;
termios g_saved{};
volatile sig_atomic_t g_child = -1;

// Every signal whose default action ends the process is handled. These end
// the program as SIGTERM does (the real-time signals too, see
// for_each_stop_signal); the fatal ones below restore the terminal and take
// their course; the ignored ones are those nothing sends on purpose to a
// program that holds the terminal, and SIGXFSZ: a write past a file-size
// limit then fails with EFBIG and is reported as the failed write it is.
const int kStopSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGXCPU,
#ifdef SIGSTKFLT
                            SIGSTKFLT,
#endif
};
const int kIgnoredSignals[] = {SIGUSR1, SIGUSR2, SIGIO, SIGPWR, SIGVTALRM, SIGPROF, SIGURG, SIGXFSZ};
const int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP};
struct sigaction g_old_fatal[sizeof kFatalSignals / sizeof kFatalSignals[0]];

// A poll that has not begun yet returns at once.
void wake() {
  if (timespec* t = signal_flags.poll_timeout) {
    t->tv_sec = 0;
    t->tv_nsec = 0;
  }
}

template <class F>
void for_each_stop_signal(F f) {
  for (int sig : kStopSignals) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// The signals between the kernel's first real-time signal (32) and
// SIGRTMIN belong to the C library, whose sigaction refuses them; until
// the library uses them their action is the default, which ends the
// process. Their action is set with the system call itself, to ignore
// (which needs no return trampoline) or back to the default.
void set_library_signals(void (*action)(int)) {
#if defined(__linux__) && defined(SYS_rt_sigaction)
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
  } kernel_action{action, 0, nullptr, 0};
  for (int sig = 32; sig < SIGRTMIN; ++sig) {
    ::syscall(SYS_rt_sigaction, sig, &kernel_action, nullptr, sizeof kernel_action.mask);
  }
#else
  (void)action;
#endif
}

// A handler that does nothing, rather than SIG_IGN: a child program starts
// with the default action again.
void on_ignored(int) {}

void on_stop(int sig) {
  int saved = errno;
  if (signal_flags.stop == 0) {
    signal_flags.stop = sig;
    if (g_child > 0) {
      ::kill(static_cast<pid_t>(g_child), sig);
    } else {
      ::alarm(1);  // the program must come back within a second
    }
  }
  wake();
  errno = saved;
}

void on_alarm(int) {
  if (signal_flags.stop == 0) return;
  release();
  ::_exit(128 + signal_flags.stop);
}

void on_resize(int) {
  int saved = errno;
  signal_flags.resize = 1;
  wake();
  errno = saved;
}

void on_fatal(int sig, siginfo_t* info, void* context) {
  release();
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    if (kFatalSignals[i] != sig) continue;
    const struct sigaction& old = g_old_fatal[i];
    if ((old.sa_flags & SA_SIGINFO) && old.sa_sigaction) {
      old.sa_sigaction(sig, info, context);  // e.g. a sanitizer's report
    } else if (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN && old.sa_handler) {
      old.sa_handler(sig);
    }
  }
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void handle(int sig, void (*handler)(int)) {
  struct sigaction sa{};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(sig, &sa, nullptr);
}

}  // namespace

WriteResult write_fully(int fd, const char* data, size_t size) {
  int stalls = 0;
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      if (++stalls > 50) return WriteResult::Stalled;
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, 20);
      continue;
    }
    return WriteResult::Gone;
  }
  return WriteResult::Done;
}

bool take(int in_fd, int out_fd, std::string* error, bool mouse) {
  termios saved{};
  if (::tcgetattr(in_fd, &saved) != 0) {
    if (error) *error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return false;
  }
  termios raw = saved;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                         ICRNL | IXON | IXOFF | IXANY);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  block_stop_signals(true);
  g_in = in_fd;
  g_out = out_fd;
  g_saved = saved;
  bool ok = ::tcsetattr(in_fd, TCSANOW, &raw) == 0;
  if (ok) {
    signal_flags.taken = 1;
    std::string enter = kEnter;
    if (mouse) enter += kMouseOn;
    write_fully(out_fd, enter.data(), enter.size());
  } else if (error) {
    *error = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
  }
  block_stop_signals(false);
  return ok;
}

void release() {
  if (!signal_flags.taken) return;
  signal_flags.taken = 0;
  int saved = errno;
  write_fully(g_out, kLeave, sizeof kLeave - 1);
  ::tcsetattr(g_in, TCSANOW, &g_saved);
  ::tcflush(g_in, TCIFLUSH);  // nothing typed meanwhile reaches the shell
  errno = saved;
}

void install_signal_handlers() {
  for_each_stop_signal([](int sig) { handle(sig, on_stop); });
  for (int sig : kIgnoredSignals) handle(sig, on_ignored);
  set_library_signals(SIG_IGN);
  handle(SIGWINCH, on_resize);
  handle(SIGALRM, on_alarm);  // outside a stop, an alarm is ignored too
  ::signal(SIGPIPE, SIG_IGN);
  // The program holds the terminal: a suspend from outside would leave it
  // raw and a lock stopped, so job-control stops are ignored.
  ::signal(SIGTSTP, SIG_IGN);
  ::signal(SIGTTIN, SIG_IGN);
  ::signal(SIGTTOU, SIG_IGN);
  for (size_t i = 0; i < sizeof kFatalSignals / sizeof kFatalSignals[0]; ++i) {
    struct sigaction sa{};
    sa.sa_sigaction = on_fatal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO | SA_RESETHAND | SA_NODEFER;
    ::sigaction(kFatalSignals[i], &sa, &g_old_fatal[i]);
  }
}

void default_signal_actions() {
  for_each_stop_signal([](int sig) { ::signal(sig, SIG_DFL); });
  for (int sig : kIgnoredSignals) ::signal(sig, SIG_DFL);
  for (int sig : {SIGWINCH, SIGALRM, SIGPIPE}) ::signal(sig, SIG_DFL);
  set_library_signals(SIG_DFL);
}

void set_child(pid_t pid) {
  g_child = pid;
  if (pid <= 0 && signal_flags.stop != 0) ::alarm(1);
}

void block_stop_signals(bool block) {
  sigset_t set;
  sigemptyset(&set);
  for_each_stop_signal([&set](int sig) { sigaddset(&set, sig); });
  sigaddset(&set, SIGALRM);
  ::sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &set, nullptr);
}

}  // namespace pc::tty
