// VXPAINT.EXE in a pseudo-terminal: started with the access token, a
// picture typed and saved to a slot of the screens file under a new
// description; the recovery file when the terminal goes away; --help and
// --version without a terminal.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/dist_copy.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;  // the title box (3 s) and a sanitizer's start
constexpr const char* kToken = "Vigilox_7.3_Mara_Holloway";

struct Editor {
  vxtest::DistCopy dist;
  vxtest::PtySession pty{dist.exe("VXPAINT.EXE"), {kToken}};

  bool shows(const std::string& text) {
    return pty.wait_for(
        [&] {
          for (int r = 0; r < 25; ++r) {
            if (pty.screen().row_utf8(r).find(text) != std::string::npos) return true;
          }
          return false;
        },
        kWait);
  }
  std::string screen_text() {
    std::string text;
    for (int r = 0; r < 25; ++r) text += pty.screen().row_utf8(r) + "\n";
    return text;
  }
  // Esc alone (the decoder waits a moment before it takes a lone ESC).
  void esc() {
    pty.send("\x1b");
    pty.read_for(150ms);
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
  e.esc();
  ASSERT_TRUE(e.shows("Current screen:"));
  e.pty.send("f");
  ASSERT_TRUE(e.shows("save As"));
  e.pty.send("a");
  ASSERT_TRUE(e.shows("Screen Selection")) << e.screen_text();
  e.pty.send("c");
  e.pty.read_for(200ms);
  e.pty.send("\r");
  e.pty.read_for(300ms);
  e.pty.send("From e2e\r");
  ASSERT_TRUE(e.shows("Display screen saved!")) << e.screen_text();
  e.esc();
  ASSERT_TRUE(e.shows("C From e2e")) << e.screen_text();  // the bar's current-screen note
  e.pty.send("f");
  ASSERT_TRUE(e.shows("Exit"));
  e.pty.send("x");
  ASSERT_TRUE(e.pty.wait_exit(kWait)) << e.screen_text();
  EXPECT_EQ(e.pty.exit_status(), 0);

  const std::string file = e.dist.plain("VIGILOX.SCR");
  ASSERT_EQ(file.size(), 100698u);
  EXPECT_EQ(file.substr(2 * 25, 25), "From e2e" + std::string(17, ' '));
  const std::string slot = file.substr(650 + 2 * 3848, 3848);
  EXPECT_EQ(slot.substr(8, 4), std::string("H\x07i\x07", 4));
  EXPECT_FALSE(fs::exists(e.dist.dir / "VXPAINT.SAV"));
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

TEST(VxpaintE2E, HelpAndVersionNeedNoTerminal) {
  vxtest::DistCopy dist;
  const std::string exe = dist.exe("VXPAINT.EXE");
  EXPECT_NE(run_output(exe + " --help < /dev/null").find("Usage: VXPAINT.EXE TOKEN"), std::string::npos);
  EXPECT_EQ(run_output(exe + " --version < /dev/null"), "Vigilox Screen Editor 1.0\n");
  EXPECT_FALSE(fs::exists(dist.dir / "VXPAINT.SAV"));
}

}  // namespace
