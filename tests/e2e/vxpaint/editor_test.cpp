// VXPAINT.EXE in a pseudo-terminal: started with the access token, a
// picture typed and saved to a slot of the screens file under a new
// description; pastes into the picture and into a description, and one
// that waits while the editor does not read; the recovery file when the
// terminal goes away; --help and --version without a terminal.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/dist_copy.h"
#include "support/process_stats.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;  // the title box (3 s) and a sanitizer's start
constexpr const char* kToken = "Vigilox_7.3_Mara_Holloway";

struct Editor {
  vxtest::DistCopy dist;
  vxtest::PtySession pty;
  // VXPAINT.EXE with the token, or another program of the directory.
  explicit Editor(const char* program = "VXPAINT.EXE", std::vector<std::string> args = {kToken})
      : pty(dist.exe(program), std::move(args)) {}

  bool shows(const std::string& text) {
    return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, kWait);
  }
  std::string screen_text() { return vxtest::screen_text(pty.screen()); }
  // Esc alone (the decoder waits a moment before it takes a lone ESC).
  void esc() {
    pty.send("\x1b");
    pty.read_for(150ms);
  }
  // File > Save As, slot `letter` chosen in the screen list.
  void open_save_as(const std::string& letter) {
    esc();
    pty.send("f");
    ASSERT_TRUE(shows("save As"));
    pty.send("a");
    ASSERT_TRUE(shows("Screen Selection")) << screen_text();
    pty.send(letter);
    pty.read_for(200ms);
  }
  // File > Save As into slot `letter` under a new description.
  void save_as(const std::string& letter, const std::string& description) {
    open_save_as(letter);
    pty.send("\r");
    pty.read_for(300ms);
    pty.send(description + "\r");
    ASSERT_TRUE(shows("Display screen saved!")) << screen_text();
  }
  // File > Exit (nothing unsaved: no question).
  void exit_editor() {
    esc();
    pty.send("f");
    ASSERT_TRUE(shows("Exit"));
    pty.send("x");
  }
};

std::string run_output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  ::pclose(p);
  return out;
}

TEST(VxpaintE2E, TypesAndSavesAScreenToASlot) {
  Editor e;
  ASSERT_TRUE(e.shows("Vigilox Screen Editor 1.0")) << e.screen_text() << e.pty.error_output();
  e.pty.send("Hi there");
  ASSERT_TRUE(e.shows("01:09"));  // the cursor behind the text
  e.save_as("c", "From e2e");
  if (HasFatalFailure()) return;
  e.esc();
  ASSERT_TRUE(e.shows("C From e2e")) << e.screen_text();  // the bar's current-screen note
  e.esc();
  e.exit_editor();
  ASSERT_TRUE(e.pty.wait_exit(kWait)) << e.screen_text();
  EXPECT_EQ(e.pty.exit_status(), 0);

  const std::string file = e.dist.plain("VIGILOX.SCR");
  ASSERT_EQ(file.size(), 100698u);
  EXPECT_EQ(file.substr(2 * 25, 25), "From e2e" + std::string(17, ' '));
  const std::string slot = file.substr(650 + 2 * 3848, 3848);
  EXPECT_EQ(slot.substr(8, 4), std::string("H\x07i\x07", 4));
  EXPECT_FALSE(fs::exists(e.dist.dir / "VXPAINT.SAV"));
}

// A paste types into the picture in order, as one undo step, and into the
// description field up to its 25 cells (the last cell takes what comes
// after it, as typing does).
TEST(VxpaintE2E, PastesTypeIntoThePictureAndTheDescription) {
  Editor e;
  ASSERT_TRUE(e.shows("Vigilox Screen Editor 1.0")) << e.screen_text() << e.pty.error_output();
  const std::string first = "A pasted first line of the picture,";
  const std::string second = "and its second line, longer than the keyboard's buffer.";
  auto picture_shows = [&](const std::string& row0, const std::string& row1) {
    return e.pty.wait_for(
        [&] {
          return vxtest::row_text(e.pty.screen(), 0).substr(0, row0.size() + 1) == row0 + " " &&
                 vxtest::row_text(e.pty.screen(), 1).substr(0, row1.size() + 1) == row1 + " ";
        },
        5s);
  };
  e.pty.send("\x1b[200~" + first + "\r" + second + "\x1b[201~");
  ASSERT_TRUE(picture_shows(first, second)) << e.screen_text();
  e.pty.send("\x1a");  // Ctrl-Z: the whole paste
  EXPECT_TRUE(picture_shows("", "")) << e.screen_text();
  e.pty.send("\x19");  // Ctrl-Y
  ASSERT_TRUE(picture_shows(first, second)) << e.screen_text();

  e.open_save_as("c");
  e.pty.send("\r\x1b[200~A description of thirty chars\x1b[201~");  // the field opens: the paste behind Enter
  ASSERT_TRUE(e.shows("A description of thirty s")) << e.screen_text();
  e.pty.send("\r");
  ASSERT_TRUE(e.shows("Display screen saved!")) << e.screen_text();
  const std::string file = e.dist.plain("VIGILOX.SCR");
  ASSERT_EQ(file.size(), 100698u);
  EXPECT_EQ(file.substr(2 * 25, 25), "A description of thirty s");
  const std::string slot = file.substr(650 + 2 * 3848, 3848);
  EXPECT_EQ(slot.substr(8, 6), std::string("A\x07" " \x07" "p\x07", 6));
  EXPECT_EQ(slot.substr(8 + 160, 6), std::string("a\x07" "n\x07" "d\x07", 6));
}

// A paste ended early by an Enter in it: the rest waits in the terminal
// host while "Display screen saved!" stands for 3 seconds and the editor
// reads no key. The wait blocks as any other: almost no CPU, against a
// core's worth when the waiting paste kept waking it.
TEST(VxpaintE2E, APasteWaitingBehindATimedBoxUsesNoCpu) {
  Editor e;
  ASSERT_TRUE(e.shows("Vigilox Screen Editor 1.0")) << e.screen_text() << e.pty.error_output();
  e.open_save_as("c");
  e.pty.send("\r");
  e.pty.read_for(300ms);
  e.pty.send("\x1b[200~Saved\r" + std::string(60000, 'x') + "\x1b[201~");
  ASSERT_TRUE(e.shows("Display screen saved!")) << e.screen_text();
  const long long before = vxtest::cpu_ns(e.pty.pid());
  e.pty.read_for(2s);
  const long long used_ms = (vxtest::cpu_ns(e.pty.pid()) - before) / 1'000'000;
  EXPECT_TRUE(e.shows("Display screen saved!")) << "the box still stands";
  EXPECT_LT(used_ms, 200) << "CPU used in 2 s of the box, ms";
}

TEST(VxpaintE2E, ALostTerminalLeavesTheRecoveryFile) {
  Editor e;
  ASSERT_TRUE(e.shows("Vigilox Screen Editor 1.0")) << e.screen_text() << e.pty.error_output();
  e.pty.send("unsaved");
  ASSERT_TRUE(e.shows("01:08"));
  e.pty.hang_up();
  ASSERT_TRUE(e.pty.wait_exit(kWait));
  const fs::path sav = e.dist.dir / "VXPAINT.SAV";
  ASSERT_TRUE(fs::exists(sav));
  EXPECT_EQ(fs::file_size(sav), 3848u);
  struct stat st {};
  ASSERT_EQ(::stat(sav.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::string plain;
  for (uint8_t b : e.dist.bytes("VXPAINT.SAV")) plain.push_back(static_cast<char>(~b));
  EXPECT_EQ(plain.substr(8, 4), std::string("u\x07n\x07", 4));
}

TEST(VxpaintE2E, TheGuardsScreenEditorEntryStartsItAndGetsItsScreenBack) {
  Editor e("VIGILOX.EXE", {});
  for (const auto& [question, answer] :
       {std::pair<const char*, const char*>{"Personalize your copy of Vigilox!", "Ada Lovelace\r"},
        {"Is this correct?", "y"},
        {"Enter Password?", "vigilox\r"}}) {
    ASSERT_TRUE(e.shows(question)) << e.screen_text() << e.pty.error_output();
    e.pty.send(answer);
  }
  ASSERT_TRUE(e.shows("Run Vigilox using the current settings")) << e.screen_text();
  e.pty.read_for(300ms);
  e.pty.send("e");  // Screen Editor: the real editor with the token
  ASSERT_TRUE(e.shows("Vigilox Screen Editor 1.0")) << e.screen_text();
  e.pty.send("Via the guard");
  ASSERT_TRUE(e.shows("01:14"));
  e.save_as("d", "Guard made");
  if (HasFatalFailure()) return;
  e.exit_editor();
  // The console again, and the new description in its screen selection.
  ASSERT_TRUE(e.shows("Run Vigilox using the current settings")) << e.screen_text();
  e.pty.read_for(300ms);
  e.pty.send("s");
  ASSERT_TRUE(e.shows("D Guard made")) << e.screen_text();
  e.esc();
  e.pty.send("x");
  ASSERT_TRUE(e.pty.wait_exit(kWait)) << e.screen_text();
  EXPECT_EQ(e.pty.exit_status(), 0);
  const std::string file = e.dist.plain("VIGILOX.SCR");
  ASSERT_EQ(file.size(), 100698u);
  EXPECT_EQ(file.substr(650 + 3 * 3848 + 8, 6), std::string("V\x07" "i\x07" "a\x07", 6));
}

TEST(VxpaintE2E, HelpAndVersionNeedNoTerminal) {
  vxtest::DistCopy dist;
  const std::string exe = dist.exe("VXPAINT.EXE");
  EXPECT_NE(run_output(exe + " --help < /dev/null").find("Usage: VXPAINT.EXE TOKEN"), std::string::npos);
  EXPECT_EQ(run_output(exe + " --version < /dev/null"), "Vigilox Screen Editor 1.0\n");
  EXPECT_FALSE(fs::exists(dist.dir / "VXPAINT.SAV"));
}

}  // namespace
