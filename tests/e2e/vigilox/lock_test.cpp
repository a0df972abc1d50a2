// VIGILOX.EXE LOCK in a pseudo-terminal: the display screen, the password
// dialog, and keys that must not unlock it.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/dist_copy.h"
#include "support/process_stats.h"
#include "support/pty_session.h"

namespace {

using vxtest::DistCopy;

using namespace std::chrono_literals;
using vxtest::PtySession;

constexpr auto kStart = 15s;  // the notice (3 s), a dissolve, a sanitizer's start
constexpr auto kAnswer = 5s;  // a key's effect, with a password hash or two

bool contains(const std::string& s, const std::string& part) {
  return s.find(part) != std::string::npos;
}


// The guard started with LOCK and its display screen shown.
struct Locked {
  DistCopy dist;
  PtySession pty{dist.exe(), {"LOCK"}};
  Locked() { EXPECT_TRUE(help_line_shown(kStart)) << pty.error_output(); }

  bool help_line_shown(std::chrono::milliseconds t) {
    return pty.wait_for(
        [&] {
          const std::string row = pty.screen().row_utf8(24);
          return contains(row, "Esc=Exit") && contains(row, "\u2502 Vigilox 2.0");
        },
        t);
  }
  bool shows(const std::string& text, std::chrono::milliseconds t = kAnswer) {
    return pty.wait_for(
        [&] {
          for (int r = 0; r < 25; ++r) {
            if (contains(pty.screen().row_utf8(r), text)) return true;
          }
          return false;
        },
        t);
  }
  // Esc, the dialog, then the password and Enter.
  void enter(const std::string& password) {
    pty.send("\x1b");
    ASSERT_TRUE(shows("Enter Password?")) << "the password dialog opens";
    pty.send(password + "\r");
  }
  bool still_locked() {
    pty.read_for(300ms);
    return !pty.exited();
  }
};

using vxtest::shared_objects;

bool any_named(const std::set<std::string>& objects, const std::string& part) {
  for (const std::string& o : objects) {
    if (contains(o, part)) return true;
  }
  return false;
}

TEST(GuardLock, TheSoundLibraryIsLoadedOnlyWhenTheFirstToneSounds) {
  {
    // The setup console's first screens sound nothing: no audio library.
    DistCopy dist;
    PtySession console{dist.exe(), {}};
    ASSERT_TRUE(console.wait_for(
        [&] {
          for (int r = 0; r < 25; ++r) {
            if (contains(console.screen().row_utf8(r), "Personalize your copy")) return true;
          }
          return false;
        },
        kStart))
        << console.error_output();
    console.read_for(500ms);
    const std::set<std::string> at_start = shared_objects(console.pid());
    EXPECT_FALSE(any_named(at_start, "libSDL2"));
    EXPECT_TRUE(any_named(at_start, "libsodium"));
    EXPECT_LE(at_start.size(), 15u) << "shared objects at the start";
  }
  // LOCK beeps before its display screen (the default screen's notice):
  // the library comes with that tone.
  Locked g;
  EXPECT_TRUE(any_named(shared_objects(g.pty.pid()), "libSDL2"));
}

// A start that sounds a tone on the real audio path (no dummy driver, no
// runtime directory) leaves nothing in the temporary directory.
TEST(GuardLock, NothingIsLeftInTheTemporaryDirectory) {
  namespace fs = std::filesystem;
  std::string pattern = (fs::temp_directory_path() / "vxtmp.XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path tmp = pattern;
  {
    DistCopy dist;
    vxtest::PtyOptions options;
    options.env = {{"TMPDIR", tmp.string()}, {"SDL_AUDIODRIVER", ""}, {"XDG_RUNTIME_DIR", ""},
                   {"PULSE_RUNTIME_PATH", ""}};
    PtySession pty{dist.exe(), {"LOCK"}, options};
    ASSERT_TRUE(pty.wait_row_contains(24, "Esc=Exit", kStart)) << pty.error_output();
    pty.signal(SIGTERM);
    ASSERT_TRUE(pty.wait_exit(kAnswer));
  }
  EXPECT_TRUE(fs::is_empty(tmp)) << (fs::is_empty(tmp) ? "" : fs::directory_iterator(tmp)->path().string());
  fs::remove_all(tmp);
}

TEST(GuardLock, ShowsTheDefaultDisplayScreenWithItsHelpLine) {
  Locked g;
  const std::string help = g.pty.screen().row_utf8(24);
  EXPECT_TRUE(contains(help, "Space Bar=Leave message"));
  EXPECT_FALSE(g.pty.screen().cursor_visible());
  EXPECT_FALSE(g.pty.exited());
}

TEST(GuardLock, TheBuiltInPasswordsEndIt) {
  for (const char* password : {"VIGILOX", "MASTER", "vigilox"}) {
    SCOPED_TRACE(password);
    Locked g;
    g.enter(password);
    ASSERT_TRUE(g.pty.wait_exit(kAnswer));
    EXPECT_EQ(g.pty.exit_status(), 0);
    EXPECT_FALSE(std::filesystem::exists(g.dist.dir / "VIGILOX.002")) << "the running copy is gone";
  }
}

TEST(GuardLock, AWrongPasswordKeepsItLockedAndIsLogged) {
  Locked g;
  EXPECT_TRUE(std::filesystem::exists(g.dist.dir / "VIGILOX.002"));
  g.enter("OPEN SESAME");
  EXPECT_TRUE(g.shows("*** Access Denied ***"));
  EXPECT_TRUE(g.still_locked());
  EXPECT_TRUE(std::filesystem::exists(g.dist.dir / "VIGILOX.003"));
  // The right password now leads into the setup console (a violation came
  // in), which starts with the owner's name on a first use.
  g.enter("VIGILOX");
  EXPECT_TRUE(g.shows("Personalize your copy of Vigilox!"));
  EXPECT_FALSE(g.pty.exited());
}

TEST(GuardLock, ControlKeysAndAHugePasteLeaveItLocked) {
  Locked g;
  const struct {
    const char* name;
    std::string bytes;
  } inputs[] = {
      {"Ctrl-C", "\x03"},
      {"Ctrl-Z", "\x1a"},
      {"Ctrl-\\", "\x1c"},
      {"1 MB paste", [] {
         std::string text;
         for (int i = 0; i < (1 << 20); ++i) text += static_cast<char>('a' + i % 26);
         return "\x1b[200~" + text + "\x1b[201~";
       }()},
  };
  for (const auto& in : inputs) {
    SCOPED_TRACE(in.name);
    g.pty.send(in.bytes);
    EXPECT_TRUE(g.still_locked());
    EXPECT_FALSE(g.pty.killed_by_signal());
  }
  EXPECT_TRUE(g.help_line_shown(kAnswer));
  // Still answering: the password ends it.
  g.enter("VIGILOX");
  ASSERT_TRUE(g.pty.wait_exit(kAnswer));
  EXPECT_EQ(g.pty.exit_status(), 0);
}

}  // namespace
