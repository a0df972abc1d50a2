// The terminal host's signal handling when the program does not come back
// to a wait: the stop time-out ends the process by itself.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "pc/term/tty.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `pid` to end within `limit`; its wait status, or -1 (then it is killed).
int wait_status(pid_t pid, std::chrono::milliseconds limit) {
  auto until = Clock::now() + limit;
  for (;;) {
    int st = 0;
    if (waitpid(pid, &st, WNOHANG) == pid) return st;
    if (Clock::now() > until) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      return -1;
    }
    poll(nullptr, 0, 10);  // between looks
  }
}

// Runs `body` in a child with the signal handlers installed (it ends with
// _exit, or is ended by a signal); the child's wait status as wait_status
// gives it.
template <class Body>
int status_of_child(Body body, std::chrono::milliseconds limit) {
  pid_t pid = fork();
  if (pid < 0) return -2;
  if (pid == 0) {
    pc::tty::install_signal_handlers();
    body();
    _exit(0);
  }
  return wait_status(pid, limit);
}

TEST(StopTimeout, ProgramThatNeverWaitsIsEndedAfterASecond) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    auto start = Clock::now();
    int st = status_of_child(
        [sig] {
          raise(sig);
          for (;;) pause();  // a program stuck away from every wait
        },
        std::chrono::milliseconds(3000));
    ASSERT_NE(st, -2);
    ASSERT_NE(st, -1) << "the process did not end by itself";
    ASSERT_TRUE(WIFEXITED(st));
    EXPECT_EQ(WEXITSTATUS(st), 128 + sig);
    auto took = Clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(900)) << "the program gets its second first";
    EXPECT_LT(took, std::chrono::milliseconds(2500));
  }
}

TEST(StopTimeout, WaitsWhileAChildRunsThenEnds) {
  auto start = Clock::now();
  int st = status_of_child([] {
    int ready[2];
    if (pipe(ready) != 0) _exit(4);
    pid_t child = fork();
    if (child == 0) {
      signal(SIGTERM, SIG_DFL);  // as after an exec
      char c = 1;
      if (write(ready[1], &c, 1) != 1) _exit(5);
      for (;;) pause();  // ended only by the forwarded signal
    }
    char c = 0;
    if (read(ready[0], &c, 1) != 1) _exit(6);
    pc::tty::set_child(child);
    raise(SIGTERM);
    int st = 0;
    while (waitpid(child, &st, 0) < 0) {
    }
    // The child got the signal, not the time-out.
    if (!WIFSIGNALED(st) || WTERMSIG(st) != SIGTERM) _exit(3);
    pc::tty::set_child(-1);
    for (;;) pause();
  }, std::chrono::milliseconds(3000));
  ASSERT_NE(st, -1);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 128 + SIGTERM);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900));
}

// A signal that comes after the host last looked at its flags, but before
// its poll begins, ends the wait at once: the handler zeroes the armed
// time-out; a disarmed one is left alone.
TEST(PollWake, ASignalBeforeThePollZeroesItsTimeOut) {
  for (int sig : {SIGWINCH, SIGTERM}) {
    SCOPED_TRACE(strsignal(sig));
    int st = status_of_child(
        [sig] {
          int idle[2];
          if (pipe(idle) != 0) _exit(10);
          // Armed and disarmed again: a resize then leaves the time-out alone.
          timespec other{7, 0};
          pc::tty::arm_poll(&other);
          pc::tty::arm_poll(nullptr);
          raise(SIGWINCH);
          pc::tty::take_resize();
          if (other.tv_sec != 7) _exit(11);
          timespec ts{5, 0};
          pc::tty::arm_poll(&ts);
          raise(sig);
          if (ts.tv_sec != 0 || ts.tv_nsec != 0) _exit(12);
          pollfd fd{idle[0], POLLIN, 0};
          const auto start = Clock::now();
          const int r = ppoll(&fd, 1, &ts, nullptr);
          pc::tty::arm_poll(nullptr);
          if (r != 0 || Clock::now() - start > std::chrono::milliseconds(500)) _exit(13);
          _exit(0);
        },
        std::chrono::milliseconds(3000));
    ASSERT_TRUE(WIFEXITED(st)) << st;
    EXPECT_EQ(WEXITSTATUS(st), 0);
  }
}

}  // namespace
