// Two VIGILOX.EXE LOCK in one directory at once (two terminals, one
// login): each visitor's message is kept, and the running copy belongs to
// the guard that wrote it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/dist_copy.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using vxtest::DistCopy;
using vxtest::PtySession;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;

bool on_screen(PtySession& pty, const std::string& text) {
  for (int r = 0; r < 25; ++r) {
    if (pty.screen().row_utf8(r).find(text) != std::string::npos) return true;
  }
  return false;
}

::testing::AssertionResult shows(PtySession& pty, const std::string& text) {
  if (pty.wait_for([&] { return on_screen(pty, text); }, kWait)) return ::testing::AssertionSuccess();
  std::string screen;
  for (int r = 0; r < 25; ++r) screen += pty.screen().row_utf8(r) + "\n";
  return ::testing::AssertionFailure() << "waited for \"" << text << "\" on\n" << screen;
}

void type(PtySession& pty, const std::string& text) {
  for (char c : text) {
    pty.send(std::string(1, c));
    pty.read_for(20ms);
  }
}

void leave_message(PtySession& pty, const std::string& text) {
  pty.send(" ");
  ASSERT_TRUE(shows(pty, "Enter Message"));
  type(pty, text);
  ASSERT_TRUE(shows(pty, text));
  pty.send("\x1b[21~");  // F10
  ASSERT_TRUE(shows(pty, "Message saved!"));
  ASSERT_TRUE(pty.wait_for([&] { return !on_screen(pty, "Message saved!"); }, kWait));
}

// The password, then the console a message leads into (a first use: the
// owner's name), and Exit.
void unlock_and_exit(PtySession& pty) {
  pty.send("\x1b");
  ASSERT_TRUE(shows(pty, "Enter Password?"));
  pty.send("VIGILOX\r");
  ASSERT_TRUE(shows(pty, "Personalize your copy of Vigilox!"));
  pty.send("Ada\r");
  ASSERT_TRUE(shows(pty, "Is this correct?"));
  pty.send("y");
  ASSERT_TRUE(shows(pty, "Run Vigilox"));
  pty.send("x");
  ASSERT_TRUE(pty.wait_exit(kWait));
  EXPECT_EQ(pty.exit_status(), 0);
}

TEST(TwoGuards, BothMessagesAreKeptAndTheRunningCopyIsTheFirstOnes) {
  DistCopy dist;
  PtySession first{dist.exe(), {"LOCK"}};
  ASSERT_TRUE(shows(first, "Esc=Exit"));
  PtySession second{dist.exe(), {"LOCK"}};
  // The first guard's running copy is not taken for a crash: the second
  // locks as asked, without the abnormal-end start.
  ASSERT_TRUE(shows(second, "Esc=Exit"));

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
