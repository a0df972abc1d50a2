// The ways docs/locking.md tells to lock a real terminal, each run as the
// document writes it: tmux's lock-command with lock-session, lock-client,
// a key bound to lock-session and lock-after-time; GNU screen's LOCKPRG
// with C-a x and idle; a login profile that ends in exec vigilox lock, and
// one that runs the boot step. The user has a personalised copy (an owner
// name and a user password of their own) made by the guard's first start,
// in a home of a temporary directory.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <span>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/guard_console.h"
#include "support/multiplexer.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vxtest::gone;
using vxtest::Multiplexed;
using vxtest::PtyOptions;
using vxtest::PtySession;
using vxtest::screen_text;
using vxtest::shows;

constexpr auto kStart = 20s;  // a multiplexer's start, the launcher, a dissolve
constexpr auto kAnswer = 10s;

constexpr char kOwner[] = "Grace Hopper";
constexpr char kPassword[] = "Cobol-1959";  // the user password of the copy
// What the session shows before the lock and must show again after it.
constexpr char kSessionLine[] = "echo in-the-$((6*7))-session\r";
constexpr char kSessionShows[] = "in-the-42-session";

// A user with `vigilox` and `vigilox-lock` on PATH (links to the built
// launcher, which finds the distribution beside itself) and a home, XDG
// directories and multiplexer sockets in one temporary directory.
struct User {
  fs::path dir, bin, copy;

  User() {
    std::string pattern = (fs::temp_directory_path() / "vxlocking.XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
    bin = dir / "bin";
    copy = dir / "data" / "vigilox" / "drive_c" / "VIGILOX";
    fs::create_directories(bin);
    fs::create_directories(dir / "screen-sockets");
    fs::permissions(dir / "screen-sockets", fs::perms::owner_all, fs::perm_options::replace);
    fs::create_symlink(VX_LAUNCHER, bin / "vigilox");
    fs::create_symlink("vigilox", bin / "vigilox-lock");
  }
  ~User() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  PtyOptions options() const {
    const char* path = std::getenv("PATH");
    PtyOptions o;
    o.env = {{"HOME", dir.string()},
             {"XDG_CONFIG_HOME", (dir / "config").string()},
             {"XDG_DATA_HOME", (dir / "data").string()},
             {"PATH", bin.string() + ":" + (path ? path : "/usr/bin:/bin")},
             {"SHELL", "/bin/sh"},
             {"PS1", "$ "},
             {"ENV", ""},
             {"TMUX", ""},
             {"TMUX_TMPDIR", dir.string()},
             {"STY", ""},
             {"SCREENDIR", (dir / "screen-sockets").string()}};
    return o;
  }

  // The violation log of the user's copy, complemented back to plain bytes.
  std::string violations() const {
    std::string plain = vxtest::file_bytes(copy / "VIGILOX.003");
    for (char& c : plain) c = static_cast<char>(~c);
    return plain;
  }
};

// The guard's first start from the launcher: the owner's name, the built-in
// password, then a user password of the user's own.
::testing::AssertionResult personalise(const User& user) {
  PtySession pty((user.bin / "vigilox").string(), {}, user.options());
  auto r = vxtest::personalise(pty, kOwner, kPassword);
  if (!r) return r;
  if (!fs::exists(user.copy / "VIGILOX.001")) return ::testing::AssertionFailure() << "no copy was made";
  return ::testing::AssertionSuccess();
}

// The shell of a session shows what it was given.
::testing::AssertionResult session_works(PtySession& pty, const std::string& line, const std::string& shown) {
  pty.send(line);
  return shows(pty, shown, kAnswer);
}

::testing::AssertionResult locked(PtySession& pty) {
  auto r = shows(pty, "Esc=Exit", kStart);
  if (!r) return r << pty.error_output();
  return gone(pty, kSessionShows);
}

void type_password(PtySession& pty, const std::string& password) {
  pty.send("\x1b");
  ASSERT_TRUE(shows(pty, "Enter Password?"));
  pty.send(password + "\r");
}

// After the right password the session is back as it was, and it works.
void session_is_back(PtySession& pty, const User& user, const std::string& step) {
  EXPECT_TRUE(shows(pty, kSessionShows, kStart)) << step;
  EXPECT_TRUE(gone(pty, "Esc=Exit")) << step;
  // The arithmetic is the shell's: the typed line itself does not show the result.
  EXPECT_TRUE(session_works(pty, "echo back-after-" + step + "-$((2+3))\r", "back-after-" + step + "-5")) << step;
  EXPECT_TRUE(pty.wait_for([&] { return !fs::exists(user.copy / "VIGILOX.002"); }, kAnswer))
      << "the guard ended: " << step;
}

// One way a multiplexer locks: how to start it, and what to do while the
// guard shows (before the password).
struct Way {
  const char* name;
  std::function<void()> lock;
  std::function<void()> while_locked;
};

// Each way in turn in one session: the lock shows, the user's password
// ends it and the session is back; no violation is logged.
void lock_each_way(PtySession& pty, const User& user, std::span<const Way> ways) {
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    way.lock();
    ASSERT_TRUE(locked(pty));
    way.while_locked();
    type_password(pty, kPassword);
    session_is_back(pty, user, way.name);
  }
  EXPECT_FALSE(fs::exists(user.copy / "VIGILOX.003")) << "no violation";
}

// ---- tmux

struct Tmux {
  std::string program, socket;
  // A tmux command of the session's server, from outside it; its status.
  int run(const std::string& command) const {
    return std::system(("'" + program + "' -S '" + socket + "' " + command + " >/dev/null 2>&1").c_str());
  }
};

// The lines docs/locking.md gives for ~/.tmux.conf, without a status line
// (all 25 rows for the guard) and without tmux's paste guess: the test
// types faster than a person, and a key within assume-paste-time of the
// one before counts as pasted, its binding not run.
constexpr char kTmuxConf[] =
    "set -g status off\n"
    "set -g assume-paste-time 0\n"
    "set -g lock-command 'vigilox lock'\n"
    "set -g lock-after-time 600\n"
    "bind X lock-session\n";

// A shell in a tmux session of its own with `kTmuxConf`, the session's line
// shown; empty when tmux is not installed.
Multiplexed tmux_session(const User& user, Tmux* tmux) {
  tmux->program = vxtest::on_path("tmux");
  if (tmux->program.empty()) return {};
  tmux->socket = (user.dir / "tmux-socket").string();
  std::ofstream(user.dir / "tmux.conf") << kTmuxConf;
  Multiplexed session{std::make_unique<PtySession>(tmux->program,
                                                   std::vector<std::string>{"-S", tmux->socket, "-f",
                                                                            (user.dir / "tmux.conf").string(),
                                                                            "new-session", "/bin/sh"},
                                                   user.options()),
                      "'" + tmux->program + "' -S '" + tmux->socket + "' kill-server"};
  EXPECT_TRUE(session_works(*session, kSessionLine, kSessionShows)) << session->error_output();
  return session;
}

// Each way tmux locks, in turn in one session: the lock shows in the
// client, the user's password ends it and the session is back.
TEST(LockingRecipes, TmuxLocksWithTheGuardAndThePasswordGivesTheSessionBack) {
  User user;
  ASSERT_TRUE(personalise(user));
  Tmux tmux;
  auto session = tmux_session(user, &tmux);
  if (!session) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  const Way ways[] = {
      {"lock-session", [&] { EXPECT_EQ(tmux.run("lock-session"), 0); }, [] {}},
      {"lock-client", [&] { EXPECT_EQ(tmux.run("lock-client"), 0); }, [] {}},
      {"prefix-X", [&] { session->send("\x02X"); }, [] {}},  // C-b X
      // A short idle time, armed by the next key; set back while locked so
      // that the session stays open after the password.
      {"lock-after-time",
       [&] {
         EXPECT_EQ(tmux.run("set -g lock-after-time 1"), 0);
         EXPECT_TRUE(session_works(*session, "echo armed-$((2+2))\r", "armed-4"));
       },
       [&] { EXPECT_EQ(tmux.run("set -g lock-after-time 600"), 0); }},
  };
  lock_each_way(*session, user, ways);
}

// A wrong password first: it is logged in the user's copy; the right one
// then opens the setup console, as after any lock with violations, and
// leaving the console gives the session back.
TEST(LockingRecipes, InsideTmuxAWrongPasswordIsLoggedAndTheConsoleComesBeforeTheSession) {
  User user;
  ASSERT_TRUE(personalise(user));
  Tmux tmux;
  auto session = tmux_session(user, &tmux);
  if (!session) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  ASSERT_EQ(tmux.run("lock-session"), 0);
  ASSERT_TRUE(locked(*session));
  type_password(*session, "VIGILOX");  // the built-in one, no longer the user's
  ASSERT_TRUE(shows(*session, "*** Access Denied ***"));
  ASSERT_TRUE(session->wait_for([&] { return user.violations().find("VIGILOX..................") != std::string::npos; },
                                kAnswer))
      << "the wrong password is in the violation log";
  type_password(*session, kPassword);
  EXPECT_TRUE(shows(*session, kOwner, kStart)) << "the title box of the user's copy";
  ASSERT_TRUE(shows(*session, "Violations   001   001", kStart));
  EXPECT_TRUE(shows(*session, "Run Vigilox"));
  EXPECT_FALSE(shows(*session, kSessionShows, 0ms)) << "the session stays hidden behind the console";
  session->send("x");
  session_is_back(*session, user, "the-console");
}

// ---- GNU screen

// LOCKPRG is the full path of vigilox-lock: GNU screen runs it without a
// PATH search (a bare name gets screen's own lock), and with the argument
// zero SCREEN-LOCK. Each way screen locks, in turn in one session: the
// lock shows, the user's password ends it and the window is back.
TEST(LockingRecipes, GnuScreenLocksWithVigiloxLockAsLockprg) {
  const std::string screen = vxtest::on_path("screen");
  if (screen.empty()) GTEST_SKIP() << "GNU screen is not installed (Debian package screen)";
  User user;
  ASSERT_TRUE(personalise(user));
  std::ofstream(user.dir / "screenrc") << "startup_message off\n";
  PtyOptions options = user.options();
  options.env.emplace_back("LOCKPRG", (user.bin / "vigilox-lock").string());
  const std::string command = "SCREENDIR='" + (user.dir / "screen-sockets").string() + "' '" + screen + "' -X ";
  Multiplexed session{std::make_unique<PtySession>(
                          screen, std::vector<std::string>{"-c", (user.dir / "screenrc").string(), "/bin/sh"}, options),
                      command + "quit"};
  ASSERT_TRUE(session_works(*session, kSessionLine, kSessionShows)) << session->error_output();
  // A screen command of the session, from outside it; its status.
  auto run = [&](const std::string& what) { return std::system((command + what + " >/dev/null 2>&1").c_str()); };
  const Way ways[] = {
      {"lockscreen", [&] { session->send("\x01x"); }, [] {}},  // C-a x
      // A short idle time, switched off while locked so that the window
      // stays open after the password.
      {"idle", [&] { EXPECT_EQ(run("idle 1 lockscreen"), 0); }, [&] { EXPECT_EQ(run("idle off"), 0); }},
  };
  lock_each_way(*session, user, ways);
}

// ---- At login

// A login shell whose profile ends in exec vigilox lock: the lock is the
// session, and the password ends it.
TEST(LockingRecipes, AProfileEndingInExecVigiloxLockEndsTheSessionWithThePassword) {
  User user;
  ASSERT_TRUE(personalise(user));
  // ~/bin on PATH, as a profile puts it there; the system profile may have
  // set PATH afresh.
  std::ofstream(user.dir / ".profile") << "PATH=\"$HOME/bin:$PATH\"\n"
                                          "exec vigilox lock\n";
  PtySession login("/bin/sh", {"-l"}, user.options());
  ASSERT_TRUE(shows(login, "Esc=Exit", kStart)) << screen_text(login.screen()) << login.error_output();
  EXPECT_FALSE(login.exited());
  type_password(login, kPassword);
  ASSERT_TRUE(login.wait_exit(kAnswer)) << screen_text(login.screen());
  EXPECT_EQ(login.exit_status(), 0);
  EXPECT_FALSE(fs::exists(user.copy / "VIGILOX.002")) << "the running copy is gone";
}

// The boot step in the profile instead: drive C's AUTOEXEC.BAT holds the
// line the installer writes, for the guard of the user's copy. The lock
// comes before the shell, and after the password the login goes on to it.
TEST(LockingRecipes, ABootStepInTheProfileLocksBeforeTheShell) {
  User user;
  ASSERT_TRUE(personalise(user));
  fs::create_symlink(VX_VXBOOT, user.bin / "vxboot");
  vxtest::write_bytes(user.copy.parent_path() / "AUTOEXEC.BAT", "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n");
  std::ofstream(user.dir / ".profile") << "PATH=\"$HOME/bin:$PATH\"\n"
                                          "[ -t 0 ] && vxboot\n";
  PtySession login("/bin/sh", {"-l"}, user.options());
  ASSERT_TRUE(shows(login, "Esc=Exit", kStart)) << screen_text(login.screen()) << login.error_output();
  type_password(login, kPassword);
  ASSERT_TRUE(gone(login, "Esc=Exit"));
  EXPECT_TRUE(session_works(login, kSessionLine, kSessionShows)) << "the login's shell";
  EXPECT_FALSE(login.exited());
  login.send("exit\r");
  ASSERT_TRUE(login.wait_exit(kAnswer));
}

}  // namespace
