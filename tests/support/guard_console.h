// The guard in a pseudo-terminal, for end-to-end tests: waiting for a text
// on the screen or for it to go, the way from a first start into the setup
// console, and a copy personalised on that way.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_session.h"
#include "screen_text.h"

namespace vxtest {

// Waits until `text` is on the screen; the failure shows the screen.
inline ::testing::AssertionResult shows(PtySession& pty, const std::string& text,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  if (pty.wait_for([&] { return shows_text(pty.screen(), text); }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited for \"" << text << "\" on\n" << screen_text(pty.screen());
}

// Waits until `text` is no longer on the screen; the failure shows the screen.
inline ::testing::AssertionResult gone(PtySession& pty, const std::string& text,
                                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  if (pty.wait_for([&] { return !shows_text(pty.screen(), text); }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" still on\n" << screen_text(pty.screen());
}

// A first use of the setup console: the owner's name, Yes, then (unless
// run mode took it already) the password; waits for the main menu, which
// comes after the built-in passwords reminder.
inline ::testing::AssertionResult into_console(PtySession& pty, const std::string& name,
                                               const std::string& password) {
  using namespace std::chrono_literals;
  auto r = shows(pty, "Personalize your copy of Vigilox!", 20s);
  if (!r) return r;
  pty.send(name + "\r");
  if (!(r = shows(pty, "Is this correct?", 5s))) return r;
  pty.send("y");
  if (!password.empty()) {
    if (!(r = shows(pty, "Enter Password?", 10s))) return r;
    pty.send(password + "\r");
  }
  return shows(pty, "Run Vigilox", 20s);
}

// The guard's first start on `pty` (the launcher's, on a new copy): the
// owner's name, the built-in passwords, then a user password of the
// owner's own and, when `master_password` is given, a master password too,
// saved on the way out; waits for the program to end.
inline ::testing::AssertionResult personalise(PtySession& pty, const std::string& owner,
                                              const std::string& user_password,
                                              const std::string& master_password = "") {
  using namespace std::chrono_literals;
  auto r = into_console(pty, owner, "VIGILOX");
  if (!r) return r << pty.error_output();
  pty.send("c");
  if (!(r = shows(pty, "Enter Password?"))) return r;
  pty.send("MASTER\r");
  if (!(r = shows(pty, "User password"))) return r;
  // Both entries of a change in the passwords menu, under its hot key.
  auto change = [&](const char* key, const std::string& password) {
    pty.send(key);
    auto c = shows(pty, "Enter New Password?");
    if (!c) return c;
    pty.send(password + "\r");
    if (!(c = shows(pty, "Re-Enter Password?"))) return c;
    pty.send(password + "\r");
    return gone(pty, "Re-Enter Password?");
  };
  if (!(r = change("u", user_password))) return r;
  if (!master_password.empty() && !(r = change("m", master_password))) return r;
  pty.send("x");  // the passwords menu
  if (!(r = gone(pty, "User password"))) return r;
  pty.send("x");  // the main menu's Exit
  if (!(r = shows(pty, "Save them now before exiting?"))) return r;
  pty.send("y");
  if (!pty.wait_exit(10s)) return ::testing::AssertionFailure() << "the first start did not end";
  return ::testing::AssertionSuccess();
}

}  // namespace vxtest
