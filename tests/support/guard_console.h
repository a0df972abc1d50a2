// The guard in a pseudo-terminal, for end-to-end tests: waiting for a text
// on the screen, and the way from a first start into the setup console.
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

}  // namespace vxtest
