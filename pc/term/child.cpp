#include "pc/term/child.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "pc/pc.h"
#include "pc/term/tty.h"

namespace pc {

int dos_error_for_exec_errno(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kDosPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
      return kDosAccessDenied;
    case ENOMEM:
    case E2BIG:
    case EAGAIN:
      return kDosNotEnoughMemory;
    case ENOEXEC:
      return kDosBadFormat;
    default:
      return kDosGeneralFailure;
  }
}

int run_child(const std::string& host_path, const std::vector<std::string>& args) {
  // Everything the child needs, made before the fork.
  std::vector<std::string> text;
  text.push_back(host_path);
  for (size_t i = 1; i < args.size(); ++i) text.push_back(args[i]);
  std::vector<char*> argv;
  for (auto& a : text) argv.push_back(a.data());
  argv.push_back(nullptr);

  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return dos_error_for_exec_errno(errno);
  tty::block_stop_signals(true);
  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    tty::block_stop_signals(false);
    ::close(report[0]);
    ::close(report[1]);
    return dos_error_for_exec_errno(e);
  }
  if (pid == 0) {
    ::close(report[0]);
    // A stop signal that comes before the exec must end the child, not run
    // the parent's handlers in it.
    tty::default_signal_actions();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execv(host_path.c_str(), argv.data());
    int e = errno;
    ssize_t w = ::write(report[1], &e, sizeof e);
    (void)w;
    ::_exit(127);
  }
  tty::set_child(pid);
  tty::block_stop_signals(false);
  ::close(report[1]);

  // The pipe closes at a successful exec, or brings the errno of a failed one.
  int error = 0;
  ssize_t got = 0;
  for (;;) {
    got = ::read(report[0], &error, sizeof error);
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  ::close(report[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  tty::set_child(-1);
  if (got == static_cast<ssize_t>(sizeof error)) return dos_error_for_exec_errno(error);
  return 0;
}

}  // namespace pc
