// Two VIGILOX.EXE LOCK in one directory at once (two terminals, one
// login): each visitor's message is kept, and the running copy belongs to
// the guard that wrote it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/dist_copy.h"
#include "support/guard_console.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using vxtest::DistCopy;
using vxtest::PtySession;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;

::testing::AssertionResult seen(PtySession& pty, const std::string& text) {
  return vxtest::shows(pty, text, kWait);
}

void type(PtySession& pty, const std::string& text) {
  for (char c : text) {
    pty.send(std::string(1, c));
    pty.read_for(20ms);
  }
}

void leave_message(PtySession& pty, const std::string& text) {
  pty.send(" ");
  ASSERT_TRUE(seen(pty, "Enter Message"));
  type(pty, text);
  ASSERT_TRUE(seen(pty, text));
  pty.send("\x1b[21~");  // F10
  ASSERT_TRUE(seen(pty, "Message saved!"));
  ASSERT_TRUE(pty.wait_for([&] { return !vxtest::shows_text(pty.screen(), "Message saved!"); }, kWait));
}

// The password, then the console a message leads into (a first use: the
// owner's name), and Exit.
void unlock_and_exit(PtySession& pty) {
  pty.send("\x1b");
  ASSERT_TRUE(seen(pty, "Enter Password?"));
  pty.send("VIGILOX\r");
  ASSERT_TRUE(vxtest::into_console(pty, "Ada", ""));
  pty.send("x");
  ASSERT_TRUE(pty.wait_exit(kWait));
  EXPECT_EQ(pty.exit_status(), 0);
}

TEST(TwoGuards, BothMessagesAreKeptAndTheRunningCopyIsTheFirstOnes) {
  DistCopy dist;
  PtySession first{dist.exe(), {"LOCK"}};
  ASSERT_TRUE(seen(first, "Esc=Exit"));
  PtySession second{dist.exe(), {"LOCK"}};
  // The first guard's running copy is not taken for a crash: the second
  // locks as asked, without the abnormal-end start.
  ASSERT_TRUE(seen(second, "Esc=Exit"));

  leave_message(first, "From the first visitor");
  leave_message(second, "From the second visitor");
  const std::string log = dist.plain("VIGILOX.004");
  EXPECT_NE(log.find("From the first visitor"), std::string::npos);
  EXPECT_NE(log.find("From the second visitor"), std::string::npos);
  ASSERT_GE(log.size(), 50u);
  EXPECT_EQ(static_cast<uint8_t>(log[48]), 2) << "two messages counted";
  EXPECT_EQ(log.size(), 50u + 2 * 524u);

  // The second to start ends first: the first guard's running copy stays.
  unlock_and_exit(second);
  EXPECT_TRUE(fs::exists(dist.dir / "VIGILOX.002"));
  EXPECT_FALSE(first.exited());
  unlock_and_exit(first);
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.002"));
}

}  // namespace
