// The launcher `vigilox`: the user's copy on drive C made on the first
// start and brought up to date on later ones, the user's files kept, the
// guard run in the same terminal; and the ways it refuses.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/installed_launcher.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vxtest::Installed;
using vxtest::PtySession;
using vxtest::Ran;
using vxtest::run;

constexpr auto kWait = 20s;

void append_text(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// Every file of a directory with its bytes.
std::map<std::string, std::string> contents(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = vxtest::file_bytes(e.path());
  return files;
}

bool shows(PtySession& pty, const std::string& text) {
  return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, kWait);
}

// First start: the seven files, the built-in settings record, and the guard
// asking for the owner's name. A later start after a new distribution:
// the changed program and text files are replaced, the user's settings,
// screens, logs and printouts are as they were, byte for byte.
TEST(Launcher, FirstStartMakesTheCopyLaterStartsKeepTheUsersFiles) {
  Installed at;
  {
    PtySession guard((at.bin / "vigilox").string(), {}, at.pty_options());
    EXPECT_TRUE(shows(guard, "Personalize your copy of Vigilox!")) << guard.error_output();
    guard.signal(SIGTERM);
    EXPECT_TRUE(guard.wait_exit(kWait));
  }
  for (const char* name : vxtest::kDeliveredFiles) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(at.copy / name));
    EXPECT_EQ(vxtest::file_bytes(at.copy / name), vxtest::file_bytes(at.dist / name));
  }
  EXPECT_FALSE(fs::exists(at.copy / "INSTALL.EXE"));
  EXPECT_EQ(fs::status(at.copy / "VIGILOX.001").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  // The user's own files, as a personalised copy holds them.
  vxtest::write_bytes(at.copy / "VIGILOX.001", std::string(332, 'p'));
  append_text(at.copy / "VIGILOX.SCR", "my screen");
  vxtest::write_bytes(at.copy / "VIGILOX.003", "violations");
  vxtest::write_bytes(at.copy / "LPT1.PRN", "printout");
  const auto users = contents(at.copy);
  // What a start cut off while copying leaves behind is cleared.
  vxtest::write_bytes(at.copy / ".vigilox-new.VIGILOX.EXE", "half");

  // A new version: a program file and a text file differ.
  append_text(at.dist / "VXPAINT.EXE", std::string("\0new", 4));
  append_text(at.dist / "README", "new\r\n");
  const Ran again = run(at.env() + "'" + (at.bin / "vigilox").string() + "'");
  EXPECT_EQ(again.status, 1) << "the guard's own status without a terminal";
  EXPECT_NE(again.out.find("needs a terminal"), std::string::npos) << again.out;
  const auto now = contents(at.copy);
  for (const char* name : {"VIGILOX.001", "VIGILOX.SCR", "VIGILOX.003", "LPT1.PRN", "VIGILOX.EXE"}) {
    EXPECT_EQ(now.at(name), users.at(name)) << name;
  }
  EXPECT_EQ(now.at("VXPAINT.EXE"), vxtest::file_bytes(at.dist / "VXPAINT.EXE"));
  EXPECT_EQ(now.at("README"), vxtest::file_bytes(at.dist / "README"));
  EXPECT_EQ(now.size(), users.size()) << "no temporary file is left";
}

// A guard locked from the user's copy (started as vigilox-lock) keeps
// running while a later start replaces its program file; its password
// still ends it, and the launcher's status is the guard's.
TEST(Launcher, LockedGuardKeepsRunningWhileItsProgramIsReplaced) {
  Installed at;
  PtySession lock((at.bin / "vigilox-lock").string(), {}, at.pty_options());
  ASSERT_TRUE(lock.wait_for([&] { return lock.screen().row_utf8(24).find("Esc=Exit") != std::string::npos; }, kWait))
      << lock.error_output();
  append_text(at.dist / "VIGILOX.EXE", std::string("\0new", 4));
  const Ran update = run(at.env() + "'" + (at.bin / "vigilox").string() + "'");
  EXPECT_EQ(update.status, 1) << update.out;
  EXPECT_EQ(vxtest::file_bytes(at.copy / "VIGILOX.EXE"), vxtest::file_bytes(at.dist / "VIGILOX.EXE"));
  EXPECT_FALSE(lock.exited());
  lock.send("\x1b");
  ASSERT_TRUE(shows(lock, "Enter Password?"));
  lock.send("VIGILOX\r");
  ASSERT_TRUE(lock.wait_exit(kWait)) << lock.error_output();
  EXPECT_EQ(lock.exit_status(), 0);
}

// The link locks by the file started, whatever argument zero it is given
// (GNU screen starts its LOCKPRG as SCREEN-LOCK); the launcher itself under
// that name still opens the setup console.
TEST(Launcher, TheLockLinkLocksWhateverItsArgumentZero) {
  const std::string bash = "/bin/bash";  // for exec -a
  if (!fs::exists(bash)) GTEST_SKIP() << "bash is not installed";
  struct Case {
    const char* file;
    const char* shows;
  } cases[] = {{"vigilox-lock", "Esc=Exit"}, {"vigilox", "Personalize your copy of Vigilox!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Installed at;
    PtySession pty(bash, {"-c", "exec -a SCREEN-LOCK '" + (at.bin / c.file).string() + "'"}, at.pty_options());
    EXPECT_TRUE(shows(pty, c.shows)) << vxtest::screen_text(pty.screen()) << pty.error_output();
    pty.signal(SIGTERM);
    EXPECT_TRUE(pty.wait_exit(kWait));
  }
}

// The ways a start is refused: a message on standard error, status 1, and
// the user's copy as it was (none, or the old one whole).
TEST(Launcher, RefusalsLeaveTheCopyAsItWas) {
  struct Case {
    const char* name;
    bool copy_before;  // a good copy exists from an earlier start
    std::function<void(Installed&)> arrange;
    std::string prefix;  // before the launcher in the shell command
    const char* said;
  } cases[] = {
      {"no distribution", false, [](Installed& at) { fs::remove_all(at.dist); }, "", "no distribution found"},
      {"a distribution file missing", false, [](Installed& at) { fs::remove(at.dist / "VIGILOX.DOC"); }, "",
       "the distribution lacks"},
      {"drive C not writable", false,
       [](Installed& at) {
         fs::create_directories(at.dir / "config" / "vigilox" / "dosdevices");
         fs::create_directory_symlink("/proc", at.dir / "config" / "vigilox" / "dosdevices" / "c:");
       },
       "", "cannot make /proc/VIGILOX"},
      {"a full disk during the copy", true,
       [](Installed& at) { append_text(at.dist / "VIGILOX.EXE", std::string("\0new", 4)); }, "ulimit -f 1000; ",
       "cannot write"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Installed at;
    std::map<std::string, std::string> before;
    if (c.copy_before) {
      ASSERT_EQ(run(at.env() + "'" + (at.bin / "vigilox").string() + "'").status, 1);
      before = contents(at.copy);
      ASSERT_EQ(before.size(), 7u);
    }
    c.arrange(at);
    const Ran ran = run(c.prefix + at.env() + "'" + (at.bin / "vigilox").string() + "'");
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.out.find(c.said), std::string::npos) << ran.out;
    EXPECT_EQ(ran.out.rfind("vigilox: ", 0), 0u) << ran.out;
    if (c.copy_before) {
      EXPECT_EQ(contents(at.copy), before) << "the old copy is whole, no temporary file is left";
    } else {
      EXPECT_FALSE(fs::exists(at.copy));
    }
  }
}

// --help and --version print and end before anything is made; an unknown
// word is refused.
TEST(Launcher, HelpVersionAndUnknownWords) {
  Installed at;
  const std::string launcher = at.env() + "'" + (at.bin / "vigilox").string() + "'";
  const Ran help = run(launcher + " --help");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"Usage: vigilox [lock | install]", "vigilox-lock", "C:\\VIGILOX\\",
                           "~/.local/share/vigilox/drive_c/VIGILOX/", "VIGILOX.001", "VIGILOX.SCR"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Ran version = run(launcher + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vigilox (Vigilox) 2.0\n");
  const Ran other = run(launcher + " lok");
  EXPECT_EQ(other.status, 2);
  EXPECT_NE(other.out.find("unknown command lok"), std::string::npos);
  EXPECT_FALSE(fs::exists(at.dir / "config")) << "no drive map was made";
  EXPECT_FALSE(fs::exists(at.dir / "data" / "vigilox"));
  // install starts the distribution's INSTALL.EXE (which needs a terminal)
  // and makes no copy.
  const Ran install = run(launcher + " install");
  EXPECT_EQ(install.status, 1);
  EXPECT_EQ(install.out.rfind("INSTALL.EXE: needs a terminal", 0), 0u) << install.out;
  EXPECT_FALSE(fs::exists(at.copy));
}

// `make install` (cmake --install with DESTDIR) gives the tree: the
// launcher, its link, vxboot and vxscreens, the distribution, the man pages
// (compressed) and the docs. The installed launcher answers --version and, on a first start,
// makes the user's copy and asks for the owner's name.
TEST(Launcher, InstalledTreeRunsAndMakesTheUsersCopy) {
  Installed at;
  const fs::path root = at.dir / "root";
  const Ran install = run("DESTDIR='" + root.string() + "' cmake --install '" VX_BINARY_DIR "' --prefix /usr/local");
  ASSERT_EQ(install.status, 0) << install.out;
  const fs::path prefix = root / "usr" / "local";
  std::vector<std::string> expected = {"bin/vigilox", "bin/vigilox-lock", "bin/vxboot", "bin/vxscreens",
                                       "lib/vigilox/dist/INSTALL.EXE", "share/man/man1/vigilox.1.gz",
                                       "share/man/man1/vigilox-lock.1.gz", "share/man/man1/vxpaint.1.gz",
                                       "share/man/man1/vigilox-install.1.gz", "share/man/man1/vxboot.1.gz",
                                       "share/man/man1/vxscreens.1.gz", "share/doc/vigilox/README.md",
                                       "share/doc/vigilox/docs/installer.md",
                                       "share/doc/vigilox/docs/pictures/lock.png"};
  for (const char* name : vxtest::kDeliveredFiles) expected.push_back(std::string("lib/vigilox/dist/") + name);
  for (const std::string& name : expected) EXPECT_TRUE(fs::exists(prefix / name)) << name;
  EXPECT_TRUE(fs::is_symlink(prefix / "bin" / "vigilox-lock"));
  for (const char* name : vxtest::kDeliveredFiles) {
    EXPECT_EQ(vxtest::file_bytes(prefix / "lib/vigilox/dist" / name), vxtest::file_bytes(fs::path(VX_DIST_DIR) / name)) << name;
  }
  // The installed pages read as the sources they were compressed from.
  for (const char* page : {"vigilox", "vxscreens"}) {
    const Ran text = run("zcat '" + (prefix / "share/man/man1" / (std::string(page) + ".1.gz")).string() + "'");
    EXPECT_EQ(text.out, vxtest::file_bytes(fs::path(VX_DOCS_DIR) / (std::string(page) + ".1"))) << page;
  }
  const Ran screens = run(at.env() + "'" + (prefix / "bin" / "vxscreens").string() + "' --version");
  EXPECT_EQ(screens.status, 0) << screens.out;
  EXPECT_EQ(screens.out.rfind("vxscreens (Vigilox) ", 0), 0u) << screens.out;

  const Ran version = run(at.env() + "'" + (prefix / "bin" / "vigilox").string() + "' --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vigilox (Vigilox) 2.0\n");
  PtySession first((prefix / "bin" / "vigilox").string(), {}, at.pty_options());
  EXPECT_TRUE(shows(first, "Personalize your copy of Vigilox!")) << first.error_output();
  first.signal(SIGTERM);
  EXPECT_TRUE(first.wait_exit(kWait));
  EXPECT_EQ(vxtest::file_bytes(at.copy / "VIGILOX.001"), vxtest::file_bytes(fs::path(VX_DIST_DIR) / "VIGILOX.001"));
}

}  // namespace
