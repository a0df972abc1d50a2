// A new user's first day with the guard, in a pseudo-terminal, from a fresh
// copy of the distribution directory: personalise, log in with the built-in
// password, change a setting, save, change both passwords, lock, receive a
// message and a wrong password, read and print both logs, exit. Every data
// file is then checked byte by byte where its layout says what must be
// there.
#include <gtest/gtest.h>
#include <stdlib.h>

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

using vxtest::DistCopy;

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr auto kWait = 20s;  // a dialog's appearance, with hashing and a sanitizer's start


struct Guard {
  const DistCopy& dist;
  vxtest::PtySession pty;
  Guard(const DistCopy& d, std::vector<std::string> args) : dist(d), pty(d.exe(), args) {}

  std::string printed() const {
    std::ifstream lpt(dist.dir / "LPT1.PRN", std::ios::binary);
    return {std::istreambuf_iterator<char>(lpt), std::istreambuf_iterator<char>()};
  }
  // Waits until the printout that ends with `last` is in the LPT1 file and
  // the printing box has gone (a key sent while printing is taken by it).
  void expect_printed(const std::string& last) {
    EXPECT_TRUE(pty.wait_for([&] { return printed().find(last) != std::string::npos; }, kWait)) << last;
    expect_gone("Printing...");
    pty.read_for(300ms);
  }

  // Waits for a text to appear; fails the test with the screen when it does not.
  void expect(const std::string& text) {
    if (pty.wait_for([&] { return vxtest::shows_text(pty.screen(), text); }, kWait)) return;
    FAIL() << "waited for \"" << text << "\" on\n" << vxtest::screen_text(pty.screen()) << pty.error_output();
  }
  void expect_gone(const std::string& text) {
    EXPECT_TRUE(pty.wait_for([&] { return !vxtest::shows_text(pty.screen(), text); }, kWait)) << text;
  }
  // Types at a person's pace: the keyboard buffer holds 15 keys.
  void type(const std::string& text) {
    for (char c : text) {
      pty.send(std::string(1, c));
      pty.read_for(20ms);
    }
  }
  void answer(const std::string& text, const std::string& keys) {
    expect(text);
    pty.send(keys);
  }
  // In the passwords menu: the entry's letter, the new password twice.
  void change_password(const std::string& letter, const std::string& password) {
    pty.send(letter);
    answer("Enter New Password?", password + "\r");
    answer("Re-Enter Password?", password + "\r");
    expect_gone("Re-Enter Password?");
  }
  // In a viewer: its menu, Print, Yes, then Exit out of the viewer.
  void print_and_leave(const std::string& log, const std::string& title, const std::string& last) {
    pty.send("\x1b");
    answer("Delete all " + log + " in the file", "p");
    answer("Print " + title + "?", "y");
    expect_printed(last);
    pty.send("x");
    expect_gone("View " + title);
  }
};

TEST(GuardJourney, NewUserFromFirstStartToPrintedLogs) {
  DistCopy dist;
  {
    Guard g(dist, {});
    g.answer("Personalize your copy of Vigilox!", "Ada Lovelace\r");
    g.answer("Is this correct?", "y");
    g.expect("Licensed To:");
    g.answer("Enter Password?", "vigilox\r");  // the built-in user password, any case
    // Settings: the siren off (a wrong password then gets the Access Denied box).
    g.answer("Run Vigilox", "t");
    g.answer("Dissolve factor", "s");
    g.pty.send("0\r");
    g.pty.read_for(300ms);
    g.pty.send("x");
    g.expect_gone("Dissolve factor");
    g.pty.send("a");  // Save settings
    g.pty.read_for(500ms);
    // Both passwords; the user password does not open this menu.
    g.pty.send("c");
    g.answer("Enter Password?", "MASTER\r");
    g.expect("User password");
    g.change_password("u", "sesame");
    g.change_password("m", "Boss42");
    g.pty.send("x");
    g.expect_gone("Master password");
    g.pty.send("a");
    g.pty.read_for(500ms);
    g.pty.send("x");  // Exit: the settings are saved, so no question
    ASSERT_TRUE(g.pty.wait_exit(kWait));
    EXPECT_EQ(g.pty.exit_status(), 0);
  }
  const std::string settings = dist.plain("VIGILOX.001");
  ASSERT_EQ(settings.size(), 332u);
  EXPECT_EQ(settings.substr(300, 12), "Ada Lovelace");
  EXPECT_EQ(settings[102], 0);  // siren_time
  EXPECT_EQ(settings[103], 0);
  EXPECT_EQ(settings[248], '\x01');  // both passwords hashed
  EXPECT_EQ(settings[274], '\x01');
  for (const char* secret : {"sesame", "Boss42", "SESAME", "BOSS42"}) {
    EXPECT_EQ(settings.find(secret), std::string::npos) << secret;
  }
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.002"));

  {
    Guard g(dist, {"LOCK"});
    g.expect("Esc=Exit");
    g.pty.send(" ");
    g.expect("Enter Message");
    g.type("Please call me back.");
    g.expect("Please call me back.");
    g.pty.send("\x1b[21~");  // F10
    g.expect("Message saved!");
    g.expect_gone("Message saved!");
    g.pty.send("\x1b");
    g.answer("Enter Password?", "VIGILOX\r");  // the old password is wrong now
    g.expect("Access Denied");
    g.expect_gone("Access Denied");
    g.pty.send("\x1b");
    g.answer("Enter Password?", "sesame\r");
    // The console opens on Violations without asking again.
    g.answer("View password violations LOG", "\r");
    g.expect("View Violations");
    g.expect("VIGILOX..................");
    g.print_and_leave("violations", "Violations", "VIGILOX..................");
    g.answer("Run Vigilox using the current settings", "m");
    g.expect("Please call me back.");
    g.print_and_leave("messages", "Messages", "Please call me back.");
    g.pty.send("x");
    ASSERT_TRUE(g.pty.wait_exit(kWait));
    EXPECT_EQ(g.pty.exit_status(), 0);
  }
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.002"));
  // The violation log: header with count 1, one 50-byte record.
  const std::string violations = dist.plain("VIGILOX.003");
  ASSERT_EQ(violations.size(), 100u);
  EXPECT_EQ(violations.substr(0, 48), settings.substr(0, 48));
  EXPECT_EQ(violations[48], 1);
  EXPECT_EQ(violations[49], 0);
  EXPECT_EQ(violations.substr(50, 5), "001  ");
  EXPECT_EQ(violations.substr(74, 25), "VIGILOX..................");
  EXPECT_EQ(violations[99], 0);
  // The message log: header with count 1, one 524-byte record.
  const std::string messages = dist.plain("VIGILOX.004");
  ASSERT_EQ(messages.size(), 574u);
  EXPECT_EQ(messages[48], 1);
  EXPECT_EQ(messages.substr(50, 5), "001  ");
  EXPECT_EQ(messages.substr(74, 20), "Please call me back.");
  EXPECT_EQ(messages[94], 0);
  // Both printouts in the LPT1 file.
  std::ifstream lpt(dist.dir / "LPT1.PRN", std::ios::binary);
  const std::string printed((std::istreambuf_iterator<char>(lpt)), std::istreambuf_iterator<char>());
  EXPECT_NE(printed.find("Vigilox v2.0   Violations"), std::string::npos);
  EXPECT_NE(printed.find("VIGILOX.................."), std::string::npos);
  EXPECT_NE(printed.find("Vigilox v2.0   Messages"), std::string::npos);
  EXPECT_NE(printed.find("Please call me back."), std::string::npos);
  // The settings file is the one saved before the lock.
  EXPECT_EQ(dist.plain("VIGILOX.001"), settings);
}

}  // namespace
