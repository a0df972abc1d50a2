// INSTALL.EXE in a pseudo-terminal: a new user installs to C:\VIGILOX\ with
// AUTOEXEC.BAT updated; the installed guard starts from there, and vxboot
// runs AUTOEXEC.BAT's line so that the terminal is locked until the
// password is given.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/file_bytes.h"
#include "support/pty_session.h"
#include "support/screen_text.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using vxtest::PtySession;

constexpr auto kWait = 20s;


// A temporary directory, removed at the end.
struct TempDir {
  fs::path dir;
  explicit TempDir(const char* name) {
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + ".XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

bool shows(PtySession& pty, const std::string& text, std::chrono::milliseconds t = kWait) {
  return pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, t);
}

bool gone(PtySession& pty, const std::string& text) {
  return pty.wait_for([&] { return !vxtest::shows_text(pty.screen(), text); }, kWait);
}

// Waits for a question, lets the box empty the keyboard first (it throws
// away what was typed ahead), then answers.
bool answer(PtySession& pty, const std::string& question, const std::string& keys) {
  if (!shows(pty, question)) return false;
  pty.read_for(150ms);
  pty.send(keys);
  return true;
}

TEST(InstallEndToEnd, NewUserInstallsAndBootLocks) {
  // The distribution: build/dist with the editor's file the table was made from.
  TempDir dist("vxinst");
  for (const char* name : vxtest::kDeliveredFiles) {
    const fs::path from = std::string(name) == "VXPAINT.EXE" ? fs::path(VX_VXPAINT_FILE) : fs::path(VX_DIST_DIR) / name;
    fs::copy_file(from, dist.dir / name);
  }
  fs::copy_file(fs::path(VX_DIST_DIR) / "INSTALL.EXE", dist.dir / "INSTALL.EXE");
  // The user's drives, shared by every program of the test.
  TempDir user("vxuser");
  vxtest::PtyOptions options;
  options.env = {{"XDG_CONFIG_HOME", (user.dir / "config").string()},
                 {"XDG_DATA_HOME", (user.dir / "data").string()}};
  const fs::path drive_c = user.dir / "data" / "vigilox" / "drive_c";

  {
    PtySession pty((dist.dir / "INSTALL.EXE").string(), {}, options);
    ASSERT_TRUE(answer(pty, "Do you wish to install Vigilox now?", "\r")) << pty.error_output();
    ASSERT_TRUE(answer(pty, "a old version of VIGILOX?", "n"));
    ASSERT_TRUE(gone(pty, "a old version of VIGILOX?"));
    ASSERT_TRUE(answer(pty, "C:\\VIGILOX\\", "\r"));
    ASSERT_TRUE(answer(pty, "Directory Not Found!", "y"));
    ASSERT_TRUE(answer(pty, "Delete these files if any exists?", "y"));
    ASSERT_TRUE(shows(pty, "Do you want to update the AUTOEXEC.BAT file"));
    for (int i = 0; i < 7; ++i) {
      EXPECT_NE(pty.screen().row_utf8(14 + i).find("   Done: "), std::string::npos) << i;
    }
    ASSERT_TRUE(answer(pty, "Do you want to update the AUTOEXEC.BAT file", "y"));
    ASSERT_TRUE(answer(pty, "Vigilox installation completed!", "\r"));
    ASSERT_TRUE(pty.wait_exit(kWait));
    EXPECT_EQ(pty.exit_status(), 0);
  }

  // The seven files arrive byte for byte with their dates.
  for (const char* name : vxtest::kDeliveredFiles) {
    SCOPED_TRACE(name);
    const fs::path copied = drive_c / "VIGILOX" / name;
    ASSERT_TRUE(fs::exists(copied));
    EXPECT_EQ(vxtest::file_bytes(copied), vxtest::file_bytes(dist.dir / name));
    EXPECT_LT(std::chrono::abs(fs::last_write_time(copied) - fs::last_write_time(dist.dir / name)), 2s);
  }
  EXPECT_EQ(vxtest::file_bytes(drive_c / "AUTOEXEC.BAT"), "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n");

  // The installed guard starts from its new directory and asks for a name.
  {
    PtySession guard((drive_c / "VIGILOX" / "VIGILOX.EXE").string(), {}, options);
    EXPECT_TRUE(shows(guard, "Personalize your copy of Vigilox!")) << guard.error_output();
    guard.signal(SIGTERM);
    EXPECT_TRUE(guard.wait_exit(kWait));
  }

  // vxboot runs the AUTOEXEC.BAT line: locked until the password.
  PtySession boot(VX_VXBOOT, {}, options);
  ASSERT_TRUE(boot.wait_for([&] { return boot.screen().row_utf8(24).find("Esc=Exit") != std::string::npos; }, kWait))
      << boot.error_output() << vxtest::row_text(boot.screen(), 0) << boot.exited() << boot.exit_status();
  boot.send("\x03\x1a");  // Ctrl-C, Ctrl-Z: ordinary keys
  boot.read_for(300ms);
  EXPECT_FALSE(boot.exited());
  boot.send("\x1b");
  ASSERT_TRUE(shows(boot, "Enter Password?"));
  boot.send("VIGILOX\r");
  ASSERT_TRUE(boot.wait_exit(kWait)) << boot.error_output();
  EXPECT_EQ(boot.exit_status(), 0);
}

// A paste of 1 MB into the target field: the field keeps what arrives, the
// path is refused, and the installer still answers.
TEST(InstallEndToEnd, MegabytePasteIntoTheTargetField) {
  TempDir dist("vxinst");
  fs::copy_file(fs::path(VX_DIST_DIR) / "INSTALL.EXE", dist.dir / "INSTALL.EXE");
  TempDir user("vxuser");
  vxtest::PtyOptions options;
  options.env = {{"XDG_CONFIG_HOME", (user.dir / "config").string()},
                 {"XDG_DATA_HOME", (user.dir / "data").string()}};
  PtySession pty((dist.dir / "INSTALL.EXE").string(), {}, options);
  ASSERT_TRUE(answer(pty, "Do you wish to install Vigilox now?", "\r")) << pty.error_output();
  ASSERT_TRUE(answer(pty, "a old version of VIGILOX?", "n"));
  ASSERT_TRUE(gone(pty, "a old version of VIGILOX?"));
  pty.read_for(150ms);
  pty.send("\x1b[200~" + std::string(1 << 20, 'A') + "\x1b[201~");
  // What the keyboard holds arrives; the rest of the paste is dropped.
  ASSERT_TRUE(shows(pty, "AAAAAAAAAAAAAAAAAAAA", 60s)) << vxtest::row_text(pty.screen(), 9);
  pty.read_for(3s);
  pty.send("\r");
  ASSERT_TRUE(shows(pty, "Please do not specify a file name!", 60s));
  ASSERT_TRUE(answer(pty, "a old version of VIGILOX?", "\x1b"));
  ASSERT_TRUE(answer(pty, "Abort Installation?", "y"));
  ASSERT_TRUE(pty.wait_exit(kWait));
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_FALSE(fs::exists(user.dir / "data" / "vigilox" / "drive_c" / "VIGILOX"));
}

// Without a terminal on its input vxboot runs nothing.
TEST(InstallEndToEnd, BootWithoutATerminalDoesNothing) {
  TempDir user("vxuser");
  const std::string command = "XDG_CONFIG_HOME=" + (user.dir / "config").string() +
                              " XDG_DATA_HOME=" + (user.dir / "data").string() + " " + VX_VXBOOT +
                              " -v < /dev/null 2>&1";
  FILE* out = ::popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char buffer[256];
  std::string said;
  while (std::fgets(buffer, sizeof buffer, out)) said += buffer;
  EXPECT_EQ(::pclose(out), 0);
  EXPECT_EQ(said, "");
  EXPECT_FALSE(fs::exists(user.dir / "config"));  // not even the drive map was made
}

}  // namespace
