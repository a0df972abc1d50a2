// Whether the terminal erases in the current background: the terminfo
// entries of this system, and the decision with what is known of GNU screen
// and tmux.
#include "pc/term/terminal_bce.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using pc::EntryBce;

const char* entry_name(EntryBce e) {
  return e == EntryBce::Yes ? "yes" : e == EntryBce::No ? "no" : "no entry";
}

// The entries of Debian's ncurses-base, and names that have none.
TEST(TerminalBce, TheEntrySays) {
  const std::string long_name(4000, 'x');
  struct Case {
    const char* term;
    EntryBce expect;
  };
  const Case cases[] = {
      {"xterm-256color", EntryBce::Yes},
      {"xterm", EntryBce::Yes},
      {"linux", EntryBce::Yes},
      {"screen-bce", EntryBce::Yes},  // GNU screen with defbce on and an outer xterm
      {"screen", EntryBce::No},
      {"screen.xterm-256color", EntryBce::No},  // GNU screen's choice under xterm-256color
      {"screen-256color", EntryBce::No},
      {"tmux-256color", EntryBce::No},
      {"vt100", EntryBce::No},
      {"no-such-terminal", EntryBce::NoEntry},
      {"../../../etc/passwd", EntryBce::NoEntry},
      {"x/../xterm", EntryBce::NoEntry},
      {long_name.c_str(), EntryBce::NoEntry},
      {"", EntryBce::NoEntry},
      {nullptr, EntryBce::NoEntry},
  };
  for (const Case& c : cases) {
    const std::string name = c.term ? std::string(c.term).substr(0, 40) : "(null)";
    // A missing entry is a result, never a message (or an exit).
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const EntryBce got = pc::terminfo_bce(c.term);
    const std::string printed =
        ::testing::internal::GetCapturedStdout() + ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(entry_name(got), std::string(entry_name(c.expect))) << name;
    EXPECT_EQ(printed, "") << name;
  }
  // Asked again, the same: nothing is left behind by a look-up.
  EXPECT_EQ(pc::terminfo_bce("screen"), EntryBce::No);
  EXPECT_EQ(pc::terminfo_bce("xterm"), EntryBce::Yes);
}

TEST(TerminalBce, TheDecision) {
  struct Case {
    const char* why;
    EntryBce entry;
    const char* term;
    const char* sty;
    const char* tmux;
    bool bce;
  };
  const char* const kNone = nullptr;
  const Case cases[] = {
      {"an xterm", EntryBce::Yes, "xterm-256color", kNone, kNone, true},
      {"a vt100", EntryBce::No, "vt100", kNone, kNone, false},
      {"GNU screen, default settings", EntryBce::No, "screen.xterm-256color", "123.pts-1.host", kNone, false},
      {"GNU screen, an entry without bce", EntryBce::No, "screen", "123.pts-1.host", kNone, false},
      {"GNU screen, defbce on: its entry says so", EntryBce::Yes, "screen-bce", "123.pts-1.host", kNone, true},
      {"GNU screen, no entry", EntryBce::NoEntry, "screen-foo", "123.pts-1.host", kNone, false},
      {"GNU screen, an xterm name without an entry", EntryBce::NoEntry, "xterm-new", "1.a", kNone, false},
      {"GNU screen inside tmux", EntryBce::No, "screen", "1.a", "/tmp/tmux-0/default,1,0", false},
      {"tmux, tmux-256color", EntryBce::No, "tmux-256color", kNone, "/tmp/tmux-0/default,1,0", true},
      {"tmux, screen", EntryBce::No, "screen", kNone, "/tmp/tmux-0/default,1,0", true},
      {"tmux, no entry for its name", EntryBce::NoEntry, "tmux-direct", kNone, "/tmp/t,1,0", true},
      {"a vt100 started from tmux", EntryBce::No, "vt100", kNone, "/tmp/t,1,0", false},
      {"STY set but empty: not screen", EntryBce::No, "tmux", "", "/tmp/t,1,0", true},
      {"TMUX set but empty: not tmux", EntryBce::No, "screen", kNone, "", false},
      {"no entry, an xterm name", EntryBce::NoEntry, "xterm-kitty", kNone, kNone, true},
      {"no entry, rxvt", EntryBce::NoEntry, "rxvt-unicode-256color", kNone, kNone, true},
      {"no entry, the Linux console", EntryBce::NoEntry, "linux", kNone, kNone, true},
      {"no entry, a Linux variant", EntryBce::NoEntry, "linux-16color", kNone, kNone, false},
      {"no entry, unknown", EntryBce::NoEntry, "foot", kNone, kNone, false},
      {"no entry, a screen name outside screen", EntryBce::NoEntry, "screen-256color", kNone, kNone, false},
      {"no TERM", EntryBce::NoEntry, kNone, kNone, kNone, false},
      {"empty TERM under tmux", EntryBce::NoEntry, "", kNone, "/tmp/t,1,0", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::erases_in_background(c.entry, c.term, c.sty, c.tmux), c.bce) << c.why;
  }
}

}  // namespace
