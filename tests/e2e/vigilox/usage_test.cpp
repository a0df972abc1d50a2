// What a newcomer tries first: VIGILOX.EXE --help and --version, and the
// man pages.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/dist_copy.h"
#include "support/pty_session.h"
#include "support/shell_command.h"

namespace {

using vxtest::DistCopy;
namespace fs = std::filesystem;

using vxtest::Ran;
// A shell command's standard output and exit status.
Ran run(const std::string& command) { return vxtest::run_shell(command); }

// --help and --version print and end with 0 before the program takes the
// terminal, opens its drives or touches a file: nothing is made in the
// program's directory or the configuration directory.
TEST(GuardUsage, HelpAndVersionPrintAndTouchNothing) {
  DistCopy dist;
  const fs::path config = dist.dir / "config";
  const std::string env = "cd '" + dist.dir.string() + "' && env -i PATH=/usr/bin:/bin HOME='" +
                          dist.dir.string() + "' XDG_CONFIG_HOME='" + config.string() + "' ";
  const auto before = std::distance(fs::directory_iterator(dist.dir), fs::directory_iterator());
  const Ran help = run(env + "./VIGILOX.EXE --help </dev/null");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"Usage: VIGILOX.EXE [LOCK | AUTO]", "LOCK", "AUTO", "VIGILOX.001",
                           "VIGILOX.004", "VIGILOX.SCR", "dosdevices", "VIGILOX (user)",
                           "MASTER (master)", "Change Passwords", "LPT1.PRN", "iconv -f CP437"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Ran version = run(env + "./VIGILOX.EXE --version </dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "VIGILOX.EXE (Vigilox) 2.0\n");
  EXPECT_FALSE(fs::exists(config)) << "no drive map was made";
  EXPECT_EQ(std::distance(fs::directory_iterator(dist.dir), fs::directory_iterator()), before)
      << "no file was made beside the program";
  // Any other word is the guard's own: without a terminal it says so.
  const Ran other = run(env + "./VIGILOX.EXE --helpme </dev/null 2>&1");
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.out.find("needs a terminal"), std::string::npos);
}

// The editor and the installer answer the same two words the same way.
TEST(ProgramUsage, EditorAndInstallerHelpAndVersionTouchNothing) {
  struct Case {
    const char* program;
    const char* usage;
    const char* version;
  } cases[] = {
      {"VXPAINT.EXE", "Usage: VXPAINT.EXE TOKEN", "Vigilox Screen Editor 1.0\n"},
      {"INSTALL.EXE", "Usage: INSTALL.EXE", "INSTALL.EXE (Vigilox) 2.0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    DistCopy dist;
    const fs::path config = dist.dir / "config";
    const std::string env = "cd '" + dist.dir.string() + "' && env -i PATH=/usr/bin:/bin HOME='" +
                            dist.dir.string() + "' XDG_CONFIG_HOME='" + config.string() + "' ";
    const auto before = std::distance(fs::directory_iterator(dist.dir), fs::directory_iterator());
    const Ran help = run(env + "./" + c.program + " --help </dev/null");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(c.usage, 0), 0u) << help.out;
    const Ran version = run(env + "./" + c.program + " --version </dev/null");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, c.version);
    EXPECT_FALSE(fs::exists(config)) << "no drive map was made";
    EXPECT_EQ(std::distance(fs::directory_iterator(dist.dir), fs::directory_iterator()), before);
  }
}

// vxboot answers the same two words before it reads AUTOEXEC.BAT or takes
// the terminal: run under a pseudo-terminal with a batch file that would
// lock, it prints, ends with 0, and leaves the drive map unmade.
TEST(ProgramUsage, BootHelpAndVersionTouchNothing) {
  DistCopy home;
  const fs::path config = home.dir / "config";
  const fs::path drive_c = home.dir / "vigilox" / "drive_c";
  fs::create_directories(drive_c);
  {
    std::ofstream batch(drive_c / "AUTOEXEC.BAT", std::ios::binary);
    batch << "C:\\VIGILOX\\VIGILOX.EXE LOCK\r\n";
  }
  const std::string env = "env -i PATH=/usr/bin:/bin HOME='" + home.dir.string() +
                          "' XDG_CONFIG_HOME='" + config.string() + "' XDG_DATA_HOME='" +
                          home.dir.string() + "' ";
  const Ran help = run(env + "'" + VX_VXBOOT + "' --help </dev/null");
  EXPECT_EQ(help.status, 0);
  for (const char* word : {"Usage: vxboot [-v]", "AUTOEXEC.BAT", "-v", "dosdevices"}) {
    EXPECT_NE(help.out.find(word), std::string::npos) << word;
  }
  const Ran version = run(env + "'" + VX_VXBOOT + "' --version </dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "vxboot (Vigilox) 2.0\n");
  EXPECT_FALSE(fs::exists(config)) << "no drive map was made";

  // In a terminal, too: the text comes and the program ends at once.
  vxtest::PtyOptions options;
  options.env = {{"XDG_CONFIG_HOME", config.string()}, {"XDG_DATA_HOME", home.dir.string()}};
  vxtest::PtySession pty(VX_VXBOOT, {"--help"}, options);
  ASSERT_TRUE(pty.wait_exit(std::chrono::seconds(10))) << pty.error_output();
  EXPECT_EQ(pty.exit_status(), 0);
  EXPECT_NE(vxtest::row_text(pty.screen(), 0).find("Usage: vxboot"), std::string::npos);
  EXPECT_EQ(pty.output().find('\x1b'), std::string::npos) << "no screen was taken";
  EXPECT_NE(pty.terminal_modes().c_lflag & ICANON, 0u) << "the terminal stayed cooked";
  EXPECT_FALSE(fs::exists(config)) << "no drive map was made";
}

// Each program's man page renders without a warning (man -l, as a user
// reads it from the source tree).
TEST(ManPages, RenderWithoutWarnings) {
  if (run("command -v man >/dev/null 2>&1 && echo yes").out != "yes\n")
    GTEST_SKIP() << "man is not installed (Debian package man-db)";
  for (const char* page : {"vigilox.1", "vxpaint.1", "install.1", "vxboot.1", "vxscreens.1"}) {
    SCOPED_TRACE(page);
    const std::string path = std::string(VX_DOCS_DIR) + "/" + page;
    ASSERT_TRUE(fs::exists(path));
    const Ran warnings =
        run("MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l '" + path + "' 2>&1 >/dev/null");
    EXPECT_EQ(warnings.status, 0);
    EXPECT_EQ(warnings.out, "") << "warnings";
    const Ran text = run("MANWIDTH=80 LC_ALL=C.UTF-8 man -E UTF-8 -l '" + path + "' 2>/dev/null");
    EXPECT_NE(text.out.find("NAME"), std::string::npos);
    EXPECT_NE(text.out.find("--help"), std::string::npos);
  }
}

}  // namespace
