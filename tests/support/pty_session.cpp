/*
 * Runs a program in a pseudo-terminal with its own temporary home, so a test can type to it and
 * see what it draws. The constructor forks the child; from then on nothing is read in the
 * background, and output, stderr and the exit status arrive only when pump() runs. The waiting
 * methods are loops around pump(), which feeds terminal bytes to the screen model and sends its
 * replies back to the program. The destructor kills a child not yet reaped and removes the home.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace vxtest {

namespace fs = std::filesystem;

namespace {

// How often the program's end is looked for while nothing is read.

void set_nonblocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

}  // namespace

std::string row_text(VtermScreen& screen, int row) { return screen.row_utf8(row); }

// The child changes into home_ before execve, which does not search PATH, so a relative program
// path would be resolved against the temporary home.
PtySession::PtySession(const std::string& program, const std::vector<std::string>& args,
                       PtyOptions options)
    : screen_(options.rows, options.columns, options.alt_screen) {
  std::string pattern = (fs::temp_directory_path() / "vxpty.XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  home_ = pattern;
  fs::create_directories(home_ + "/config/vigilox");
  fs::create_directories(home_ + "/data");
  if (!options.pc_ini.empty()) {
    std::ofstream(home_ + "/config/vigilox/pc.ini") << options.pc_ini;
  }

  std::map<std::string, std::string> env;
  if (const char* path = std::getenv("PATH")) env["PATH"] = path;
  // The programs' temporary files go where the test's own go.
  if (const char* tmp = std::getenv("TMPDIR")) env["TMPDIR"] = tmp;
  env["HOME"] = home_;
  env["XDG_CONFIG_HOME"] = home_ + "/config";
  env["XDG_DATA_HOME"] = home_ + "/data";
  env["TERM"] = "xterm-256color";
  env["LANG"] = "C.UTF-8";
  env["SDL_AUDIODRIVER"] = "dummy";
  // Applied last, so the caller's values win, and an empty value removes the variable: {"TERM",
  // ""} starts the program without TERM. Overriding HOME leaves home_ as the working directory.
  for (auto& [k, v] : options.env) {
    if (v.empty()) env.erase(k);
    else env[k] = v;
  }
  std::vector<std::string> env_text;
  for (auto& [k, v] : env) env_text.push_back(k + "=" + v);
  // Pointers are taken only once env_text is complete, because a push_back that reallocates would
  // leave them dangling.
  std::vector<char*> envp;
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> arg_text{program};
  arg_text.insert(arg_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : arg_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(options.rows);
  ws.ws_col = static_cast<unsigned short>(options.columns);
  if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
    throw std::runtime_error("openpty failed");
  }
  int err[2];
  // stderr gets its own pipe, to keep it apart from the screen output. Close-on-exec covers the
  // pipe's own descriptors; the dup2 copy on 2 does not inherit the flag and survives execve.
  if (::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // setsid must come first: only a session leader without a terminal can take the slave as its
  // controlling one. A failed chdir or execve shows up as exit status 126 or 127.
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave_, TIOCSCTTY, 0);
    ::dup2(slave_, 0);
    ::dup2(slave_, 1);
    ::dup2(err[1], 2);
    ::close(master_);
    ::close(slave_);
    ::close(err[0]);
    ::close(err[1]);
    if (::chdir(home_.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(err[1]);
  err_ = err[0];
  // The slave side stays open here: its modes can be read after the end.
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  // pump() reads until read() fails, so a blocking descriptor would hang it once drained.
  set_nonblocking(master_);
  set_nonblocking(err_);
}

PtySession::~PtySession() {
  // The child is reaped before its home is deleted, so it can no longer write there.
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int st = 0;
    while (::waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
    }
  }
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  if (err_ >= 0) ::close(err_);
  std::error_code ec;
  fs::remove_all(home_, ec);
}

// Handles short writes; when the terminal's input is full it waits up to 100 ms and tries again.
// Other errors drop the rest silently.
void PtySession::send(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size() && master_ >= 0) {
    ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      pollfd p{master_, POLLOUT, 0};
      ::poll(&p, 1, 100);
    } else {
      return;
    }
  }
}

void PtySession::resize(int rows, int columns) {
  winsize ws{};
  ws.ws_row = static_cast<unsigned short>(rows);
  ws.ws_col = static_cast<unsigned short>(columns);
  // The model changes size before the kernel does, so the redraw is parsed at the new size.
  screen_.resize(rows, columns);
  ::ioctl(master_, TIOCSWINSZ, &ws);  // the kernel sends SIGWINCH
}

void PtySession::signal(int sig) {
  // Once reaped, the pid may belong to another process.
  if (!exited_) ::kill(pid_, sig);
}

void PtySession::hang_up() {
  if (master_ >= 0) ::close(master_);
  master_ = -1;
}

// Reaps the child at most once, without blocking. Death by a signal is reported as a shell does:
// SIGKILL (9) gives 137.
void PtySession::check_exit() {
  if (exited_) return;
  int st = 0;
  pid_t r = ::waitpid(pid_, &st, WNOHANG);
  if (r != pid_) return;
  exited_ = true;
  if (WIFEXITED(st)) {
    exit_status_ = WEXITSTATUS(st);
  } else if (WIFSIGNALED(st)) {
    signalled_ = true;
    exit_status_ = 128 + WTERMSIG(st);
  }
}

void PtySession::pump(Clock::time_point until, int look_ms) {
  auto now = Clock::now();
  int wait = 0;
  if (until > now) {
    // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with 0. A deadline already
    // past leaves the wait at 0, a single pass over what is ready.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1;
    wait = static_cast<int>(ms < look_ms ? ms : look_ms);
  }
  // After hang_up() master_ is -1, an entry poll() ignores.
  pollfd fds[2] = {{master_, POLLIN, 0}, {err_, POLLIN, 0}};
  int r = ::poll(fds, 2, wait);
  char buffer[8192];
  if (r > 0 && master_ >= 0 && (fds[0].revents & POLLIN)) {
    for (;;) {
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      std::string bytes(buffer, static_cast<size_t>(n));
      output_ += bytes;
      screen_.feed(bytes);
      std::string answer = screen_.take_output();
      if (!answer.empty()) send(answer);
    }
  }
  if (r > 0 && (fds[1].revents & POLLIN)) {
    for (;;) {
      ssize_t n = ::read(err_, buffer, sizeof buffer);
      if (n <= 0) break;
      stderr_.append(buffer, static_cast<size_t>(n));
    }
  }
  check_exit();
}

// The condition is tested before the deadline, so a zero timeout still checks once and the last
// pump's output counts.
bool PtySession::wait_for(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto until = Clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= until) return false;
    pump(until);
  }
}

void PtySession::read_for(std::chrono::milliseconds period) {
  auto until = Clock::now() + period;
  while (Clock::now() < until) pump(until);
}

// Unlike read_for(), sleeps until output or the deadline, without periodic wake-ups to look for
// the exit.
void PtySession::listen_for(std::chrono::milliseconds period) {
  auto until = Clock::now() + period;
  while (Clock::now() < until) pump(until, INT_MAX);
}

bool PtySession::wait_row_contains(int row, const std::string& text,
                                   std::chrono::milliseconds timeout) {
  return wait_for([&] { return screen_.row_utf8(row).find(text) != std::string::npos; }, timeout);
}

// pump() looks for the exit after reading, so bytes written in between need one more pass.
bool PtySession::wait_exit(std::chrono::milliseconds timeout) {
  bool ended = wait_for([&] { return exited_; }, timeout);
  if (ended) pump(Clock::now());  // the last bytes
  return ended;
}

termios PtySession::terminal_modes() const {
  termios t{};
  ::tcgetattr(slave_, &t);
  return t;
}

// Asked on the slave, the end the program reads from; stays 0 if the ioctl fails.
int PtySession::unread_input() const {
  int n = 0;
  ::ioctl(slave_, FIONREAD, &n);
  return n;
}

}  // namespace vxtest
