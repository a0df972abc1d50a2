// The guard in a pseudo-terminal with a real child program: Screen Editor
// starts a stand-in for VXPAINT.EXE (it records its arguments and the
// terminal it was given, scribbles over the screen and reads a line), and
// the console must come back whole whatever the child did or whether it
// could start at all. Also the terminal lost while the guard is locked.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/dist_copy.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;  // a dialog's appearance, with hashing and a sanitizer's start
constexpr const char* kToken = "Vigilox_7.3_Mara_Holloway";

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The delivered files in a temporary directory, with the stand-in editor
// as VXPAINT.EXE.
struct DistCopy : vxtest::DistCopy {
  DistCopy() {
    fs::copy_file(VX_FAKE_EDITOR, dir / "VXPAINT.EXE", fs::copy_options::overwrite_existing);
  }
  // Every file of the directory with its bytes.
  std::vector<std::pair<std::string, std::string>> files() const {
    std::vector<std::pair<std::string, std::string>> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
      all.emplace_back(entry.path().filename().string(), read_text(entry.path()));
    }
    std::sort(all.begin(), all.end());
    return all;
  }
};

struct Guard {
  vxtest::PtySession pty;
  Guard(const DistCopy& dist, std::vector<std::string> args, vxtest::PtyOptions options = {})
      : pty(dist.exe(), std::move(args), std::move(options)) {}

  std::string screen_text() { return vxtest::screen_text(pty.screen()); }
  // Waits for a text to appear; fails the test with the screen when it does not.
  void expect(const std::string& text) {
    if (pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, kWait)) return;
    FAIL() << "waited for \"" << text << "\" on\n" << screen_text() << pty.error_output();
  }
  void expect_gone(const std::string& text) {
    EXPECT_TRUE(pty.wait_for([&] { return !vxtest::shows_text(pty.screen(), text); }, kWait)) << text << "\n" << screen_text();
  }
  void answer(const std::string& text, const std::string& keys) {
    expect(text);
    pty.send(keys);
  }
  // Rows 1-24, every cell's character and colours (row 0 holds the clock).
  std::string picture() {
    std::string p;
    for (int r = 1; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) {
        // What a user sees: a blank shows only its background.
        const vxtest::CellStyle s = pty.screen().cell(r, c);
        const bool blank = s.ch == ' ';
        p += std::to_string(s.ch) + "/" + (blank ? "" : std::to_string(s.fg_index)) + "/" +
             std::to_string(s.bg_index) + (s.fg_rgb && !blank ? "r" : "") + (s.bg_rgb ? "R" : "") + " ";
      }
      p += "\n";
    }
    return p;
  }
  bool raw_mode() const {
    const termios t = pty.terminal_modes();
    return (t.c_lflag & ICANON) == 0 && (t.c_lflag & ECHO) == 0;
  }
};

// First start: the owner's name, then the built-in password; the main menu
// stands on Run.
void log_in(Guard& g) {
  g.answer("Personalize your copy of Vigilox!", "Ada Lovelace\r");
  g.answer("Is this correct?", "y");
  g.answer("Enter Password?", "vigilox\r");
  g.expect("Run Vigilox using the current settings");
  g.pty.read_for(500ms);  // the menu's last cells
}

struct LaunchCase {
  const char* name;
  const char* ending;              // VX_FAKE_EDITOR for a child that starts
  void (*spoil)(const fs::path&);  // what is done to VXPAINT.EXE first
  const char* message;             // the guard's message, or nullptr when the child ran
};

void PrintTo(const LaunchCase& c, std::ostream* os) { *os << c.name; }

const LaunchCase kLaunchCases[] = {
    {"EndsNormally", "", nullptr, nullptr},
    {"ExitsWith3", "exit:3", nullptr, nullptr},
    {"Crashes", "abort", nullptr, nullptr},
    {"NotExecutable", "", [](const fs::path& exe) { fs::permissions(exe, fs::perms(0644)); },
     "Unable to load Vigilox Screen Editor!"},
    {"NotAProgram", "",
     [](const fs::path& exe) {
       std::ofstream(exe, std::ios::binary | std::ios::trunc) << "MZ\r\nnot a program\r\n";
     },
     "Unable to load Vigilox Screen Editor!"},
    {"Missing", "", [](const fs::path& exe) { fs::remove(exe); }, "Vigilox Screen Editor not found!"},
};

class GuardEditorLaunch : public testing::TestWithParam<LaunchCase> {};

TEST_P(GuardEditorLaunch, ConsoleComesBackWhole) {
  const LaunchCase& c = GetParam();
  DistCopy dist;
  const fs::path editor = dist.dir / "VXPAINT.EXE";
  if (c.spoil) c.spoil(editor);
  vxtest::PtyOptions options;
  options.env = {{"VX_FAKE_EDITOR", c.ending}};
  Guard g(dist, {}, options);
  log_in(g);
  if (HasFatalFailure()) return;
  const std::string before = g.picture();
  const auto files_before = dist.files();

  g.pty.send("e");  // Screen Editor
  if (c.message == nullptr) {
    g.expect("FAKE EDITOR READY");
    EXPECT_NE(g.pty.output().find("Loading"), std::string::npos)
        << "the loading line reached the terminal before the child took it";
    EXPECT_EQ(read_text(dist.dir / "TTY.TXT"), "terminal canonical echo\n")
        << "the child gets the terminal as the user had it";
    g.pty.send("typed for the editor\r");
    ASSERT_TRUE(g.pty.wait_for([&] { return fs::exists(dist.dir / "LINE.TXT"); }, kWait));
    EXPECT_EQ(read_text(dist.dir / "LINE.TXT"), "typed for the editor");
    // Its path and the token, nothing else.
    const std::vector<std::string> args = lines_of(read_text(dist.dir / "ARGS.TXT"));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_TRUE(fs::equivalent(args[0], editor)) << args[0];
    EXPECT_EQ(args[1], kToken);
  } else {
    g.expect(c.message);
    g.expect_gone(c.message);
    EXPECT_FALSE(fs::exists(dist.dir / "ARGS.TXT")) << "nothing else was started";
  }

  // The setup screen as it was, drawn over whatever the child left, with
  // the menu back on Run.
  EXPECT_TRUE(g.pty.wait_for([&] { return g.picture() == before; }, kWait)) << g.screen_text();
  EXPECT_EQ(g.pty.screen().row_utf8(0).find('X'), std::string::npos) << g.screen_text();
  EXPECT_TRUE(g.pty.screen().alt_screen());
  EXPECT_TRUE(g.raw_mode());
  EXPECT_FALSE(g.pty.exited());
  // No file of the directory changed; the child's notes are the only new ones.
  auto files_after = dist.files();
  std::erase_if(files_after, [](const auto& f) { return f.first.ends_with(".TXT"); });
  EXPECT_EQ(files_after, files_before);

  // Keys reach the guard again: Select screen opens and closes, Exit ends.
  g.pty.send("s");
  g.expect("Screen Selection");
  g.pty.send("\x1b");
  g.expect_gone("Screen Selection");
  g.pty.send("x");
  ASSERT_TRUE(g.pty.wait_exit(kWait)) << g.screen_text();
  EXPECT_EQ(g.pty.exit_status(), 0);
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.002"));
}

INSTANTIATE_TEST_SUITE_P(Editor, GuardEditorLaunch, testing::ValuesIn(kLaunchCases),
                         [](const testing::TestParamInfo<LaunchCase>& info) { return info.param.name; });

TEST(GuardLostTerminal, ClosedWhileLockedEndsItAndTheNextStartLocksAgain) {
  DistCopy dist;
  // Children's processor time adds up over the test binary's life: only
  // this guard's counts.
  auto children_seconds = [] {
    rusage usage{};
    EXPECT_EQ(::getrusage(RUSAGE_CHILDREN, &usage), 0);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  };
  const double busy_before = children_seconds();
  const auto started = std::chrono::steady_clock::now();
  {
    Guard g(dist, {"LOCK"});
    g.expect("Esc=Exit");
    ASSERT_TRUE(fs::exists(dist.dir / "VIGILOX.002"));
    g.pty.hang_up();
    ASSERT_TRUE(g.pty.wait_exit(5s));
    EXPECT_EQ(g.pty.exit_status(), 128 + SIGHUP);
    EXPECT_FALSE(g.pty.killed_by_signal());
  }
  // It waited for the terminal rather than polling it: the processor time
  // of its whole life is a small part of that life.
  const double alive = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const double busy = children_seconds() - busy_before;
  EXPECT_LT(busy, alive / 4) << "busy " << busy << " s of " << alive << " s";

  // The running copy stays: the sign of an abnormal end.
  EXPECT_TRUE(fs::exists(dist.dir / "VIGILOX.002"));
  Guard again(dist, {});
  EXPECT_TRUE(again.pty.wait_for(
      [&] {
        const std::string help = again.pty.screen().row_utf8(24);
        return help.find("Esc=Exit") != std::string::npos &&
               help.find("\u2502 Vigilox 2.0") != std::string::npos;
      },
      kWait))
      << again.screen_text();
  EXPECT_FALSE(vxtest::shows_text(again.pty.screen(), "Personalize your copy of Vigilox!"));
}

}  // namespace
