// vxscreens in a terminal: a PNG picture sent to standard output is
// refused while that is the terminal, with a message and nothing written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/pty_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(VxscreensPicture, APngPictureIsNotWrittenToTheTerminal) {
  char pattern[] = "/tmp/vxscreens-pty-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  fs::copy_file(fs::path(VX_DIST_DIR) / "VIGILOX.SCR", dir / "S.SCR");
  fs::permissions(dir / "S.SCR", fs::perms::owner_read | fs::perms::owner_write);
  std::ofstream(dir / "cells.bin", std::ios::binary) << std::string(4000, '\x07');
  const std::vector<std::vector<std::string>> refused = {
      {"export", (dir / "S.SCR").string(), "A", "-", "--format", "png"},
      {"render", (dir / "cells.bin").string(), "-"},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(args[0]);
    vxtest::PtySession pty(VX_VXSCREENS, args);
    ASSERT_TRUE(pty.wait_exit(10s));
    EXPECT_EQ(pty.exit_status(), 1);
    EXPECT_NE(pty.error_output().find("a PNG picture is not written to a terminal"), std::string::npos)
        << pty.error_output();
    EXPECT_EQ(pty.output().find("PNG"), std::string::npos) << "no picture reached the terminal";
  }
  // ANSI art still may: it is text for a terminal.
  vxtest::PtySession ansi(VX_VXSCREENS, {"export", (dir / "S.SCR").string(), "A", "-", "--format", "ans"});
  ASSERT_TRUE(ansi.wait_exit(10s));
  EXPECT_EQ(ansi.exit_status(), 0) << ansi.error_output();
  EXPECT_NE(ansi.output().find("SAUCE00"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
