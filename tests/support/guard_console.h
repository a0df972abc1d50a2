// The guard in a pseudo-terminal, for end-to-end tests: waiting for a text
// on the screen, and the way from a first start into the setup console.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pty_session.h"

namespace vxtest {

inline bool screen_has(PtySession& pty, const std::string& text) {
  for (int r = 0; r < pty.screen().rows(); ++r) {
    if (pty.screen().row_utf8(r).find(text) != std::string::npos) return true;
  }
  return false;
}

inline std::string screen_text(PtySession& pty) {
  std::string text;
  for (int r = 0; r < pty.screen().rows(); ++r) text += pty.screen().row_utf8(r) + "\n";
  return text;
}

// Waits until `text` is on the screen; the failure shows the screen.
inline ::testing::AssertionResult shows(PtySession& pty, const std::string& text,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  if (pty.wait_for([&] { return screen_has(pty, text); }, timeout)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "waited for \"" << text << "\" on\n" << screen_text(pty);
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
