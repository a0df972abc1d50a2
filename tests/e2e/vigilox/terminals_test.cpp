// The guard in the terminals people use: inside real GNU screen and tmux
// sessions (its keys, and its colours cell for cell against a plain
// terminal), on a terminal without an alternate screen, under a locale
// without UTF-8, and with pastes longer than the BIOS keyboard buffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/dist_copy.h"
#include "support/guard_console.h"
#include "support/multiplexer.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using vxtest::DistCopy;
using vxtest::Multiplexed;
using vxtest::on_path;
using vxtest::PtyOptions;
using vxtest::PtySession;
using vxtest::screen_text;
using vxtest::shows;
namespace fs = std::filesystem;

constexpr auto kStart = 20s;  // the notice, a dissolve, a multiplexer's start
constexpr auto kAnswer = 5s;

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// `program` with `args` inside a GNU screen session of its own, started
// with `screenrc`; empty when screen is not installed.
Multiplexed in_gnu_screen(const DistCopy& dist, const std::string& screenrc, const std::string& program,
                          const std::vector<std::string>& args) {
  const std::string screen = on_path("screen");
  if (screen.empty()) return {};
  const fs::path sockets = dist.dir / "screen-sockets";
  fs::create_directories(sockets);
  fs::permissions(sockets, fs::perms::owner_all, fs::perm_options::replace);
  std::ofstream(dist.dir / "screenrc") << screenrc;
  PtyOptions options;
  options.env = {{"SCREENDIR", sockets.string()}, {"STY", ""}, {"TMUX", ""}};
  std::vector<std::string> screen_args{"-c", (dist.dir / "screenrc").string(), program};
  screen_args.insert(screen_args.end(), args.begin(), args.end());
  return {std::make_unique<PtySession>(screen, screen_args, options),
          "SCREENDIR='" + sockets.string() + "' '" + screen + "' -X quit"};
}

// The guard locked inside a terminal multiplexer: once the lock has been
// up a while, Esc is typed alone, with no key after it. The dialog must
// open, and the password then ends the guard without a violation.
void esc_opens_the_lock(PtySession& pty, const DistCopy& dist) {
  ASSERT_TRUE(shows(pty, "Esc=Exit", kStart)) << screen_text(pty.screen()) << pty.error_output();
  pty.read_for(3s);
  pty.send("\x1b");
  ASSERT_TRUE(shows(pty, "Enter Password?")) << screen_text(pty.screen());
  pty.send("VIGILOX\r");
  EXPECT_TRUE(pty.wait_for([&] { return !fs::exists(dist.dir / "VIGILOX.002"); }, kAnswer))
      << "the guard ended";
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.003")) << "no violation was logged";
}

// GNU screen holds a lone ESC back while the program has mouse reporting
// on (a mouse report might follow): the guard has it on only while the
// mouse pointer is shown, which it is not at the lock.
TEST(GuardTerminals, EscOpensTheLockInsideGnuScreen) {
  DistCopy dist;
  auto pty = in_gnu_screen(dist, "startup_message off\n", dist.exe(), {"LOCK"});
  if (!pty) GTEST_SKIP() << "GNU screen is not installed (Debian package screen)";
  esc_opens_the_lock(*pty, dist);
}

// Whether the terminal was last told to report the mouse (what GNU screen
// passes on to it of the program's modes).
bool mouse_reporting(const std::string& output) {
  const size_t on = output.rfind("\x1b[?1000h"), off = output.rfind("\x1b[?1000l");
  return on != std::string::npos && (off == std::string::npos || off < on);
}

// The password dialog shows the mouse pointer: the mouse is reported while
// it is open, a click there arrives (and cancels it), and back at the lock,
// with the mouse no longer reported, a lone Esc opens it again.
TEST(GuardTerminals, InsideGnuScreenTheMouseWorksInTheDialogAndEscStillOpensIt) {
  DistCopy dist;
  auto pty = in_gnu_screen(dist, "startup_message off\n", dist.exe(), {"LOCK"});
  if (!pty) GTEST_SKIP() << "GNU screen is not installed (Debian package screen)";
  ASSERT_TRUE(shows(*pty, "Esc=Exit", kStart)) << screen_text(pty->screen()) << pty->error_output();
  EXPECT_FALSE(mouse_reporting(pty->output()));
  pty->send("\x1b");
  ASSERT_TRUE(shows(*pty, "Enter Password?"));
  ASSERT_TRUE(pty->wait_for([&] { return mouse_reporting(pty->output()); }, kAnswer));
  pty->send("\x1b[<0;10;10M\x1b[<0;10;10m");  // a click
  ASSERT_TRUE(pty->wait_for([&] { return !shows(*pty, "Enter Password?", 0ms); }, kAnswer))
      << "the click closed the dialog";
  ASSERT_TRUE(pty->wait_for([&] { return !mouse_reporting(pty->output()); }, kAnswer));
  pty->send("\x1b");
  ASSERT_TRUE(shows(*pty, "Enter Password?")) << screen_text(pty->screen());
  pty->send("VIGILOX\r");
  EXPECT_TRUE(pty->wait_for([&] { return !fs::exists(dist.dir / "VIGILOX.002"); }, kAnswer)) << "the guard ended";
  EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.003")) << "no violation was logged";
}

// `program` with `args` inside a tmux session of its own, without a status
// line (all 25 rows for the program); empty when tmux is not installed.
Multiplexed in_tmux(const DistCopy& dist, const std::string& program, const std::vector<std::string>& args) {
  const std::string tmux = on_path("tmux");
  if (tmux.empty()) return {};
  PtyOptions options;
  options.env = {{"TMUX_TMPDIR", dist.dir.string()}, {"STY", ""}, {"TMUX", ""}};
  std::ofstream(dist.dir / "tmux.conf") << "set -g status off\n";
  std::string line = program;
  for (const std::string& a : args) line += " " + a;
  const std::string socket = (dist.dir / "tmux-socket").string();
  return {std::make_unique<PtySession>(
              tmux,
              std::vector<std::string>{"-S", socket, "-f", (dist.dir / "tmux.conf").string(), "new-session", line},
              options),
          "'" + tmux + "' -S '" + socket + "' kill-server"};
}

// tmux sends a lone Esc after its escape time (500 ms).
TEST(GuardTerminals, EscOpensTheLockInsideTmux) {
  DistCopy dist;
  auto pty = in_tmux(dist, dist.exe(), {"LOCK"});
  if (!pty) GTEST_SKIP() << "tmux is not installed (Debian package tmux)";
  esc_opens_the_lock(*pty, dist);
}

// ---- Colours through a multiplexer

// What a cell shows: its character and colours (palette index, -1 the
// terminal's default). A blank shows no foreground, so it counts only
// where there is a glyph.
struct Shown {
  uint32_t ch;
  int fg, bg;
  bool operator==(const Shown&) const = default;
};

Shown shown(PtySession& pty, int row, int column) {
  const vxtest::CellStyle c = pty.screen().cell(row, column);
  const bool blank = c.ch == ' ';
  return {c.ch, blank || c.fg_default ? -1 : c.fg_index, c.bg_default ? -1 : c.bg_index};
}

// The cells where two terminals differ, described (at most `limit`), and
// how many there are.
int differences(PtySession& a, PtySession& b, std::string* described = nullptr, int limit = 12) {
  int n = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const Shown x = shown(a, r, c), y = shown(b, r, c);
      if (x == y) continue;
      if (described && n < limit) {
        char line[160];
        std::snprintf(line, sizeof line, "  %d,%d: U+%04X fg %d bg %d, and U+%04X fg %d bg %d\n", r, c, x.ch, x.fg,
                      x.bg, y.ch, y.fg, y.bg);
        *described += line;
      }
      ++n;
    }
  }
  return n;
}

// Both terminals show `text` and then the same cells (the clock may tick
// in one of them a moment before the other, and a multiplexer passes the
// picture on a moment later).
::testing::AssertionResult agree(PtySession& plain, PtySession& inside, const std::string& text) {
  if (!shows(plain, text, kStart) || !shows(inside, text, kStart)) {
    return ::testing::AssertionFailure() << "\"" << text << "\" not shown; in the multiplexer:\n"
                                         << screen_text(inside.screen()) << inside.error_output();
  }
  const auto deadline = std::chrono::steady_clock::now() + kAnswer;
  while (std::chrono::steady_clock::now() < deadline) {
    if (plain.wait_for([&] { return differences(plain, inside) == 0; }, 100ms) ||
        inside.wait_for([&] { return differences(plain, inside) == 0; }, 100ms)) {
      return ::testing::AssertionSuccess();
    }
  }
  std::string described;
  const int n = differences(plain, inside, &described);
  return ::testing::AssertionFailure() << n << " of 2000 cells differ (plain terminal, multiplexer):\n"
                                       << described << "in the multiplexer:\n" << screen_text(inside.screen());
}

using Launch = std::function<Multiplexed(const DistCopy&, const std::vector<std::string>&)>;

// The lock, its password dialog and the setup console's first screen, in
// 16 colours, drawn inside a multiplexer and read through its output, are
// the same cell for cell as in a plain terminal.
void draws_as_a_plain_terminal(const Launch& launch) {
  {
    DistCopy plain_dist, inside_dist;
    PtySession plain{plain_dist.exe(), {"LOCK"}};
    auto inside = launch(inside_dist, {"LOCK"});
    if (!inside) GTEST_SKIP() << "the multiplexer is not installed";
    EXPECT_TRUE(agree(plain, *inside, "Esc=Exit")) << "the lock";
    plain.send("\x1b");
    inside->send("\x1b");
    EXPECT_TRUE(agree(plain, *inside, "Enter Password?")) << "the password dialog";
  }
  {
    DistCopy plain_dist, inside_dist;
    PtySession plain{plain_dist.exe(), {}};
    auto inside = launch(inside_dist, {});
    EXPECT_TRUE(agree(plain, *inside, "Personalize your copy of Vigilox!")) << "the setup console";
  }
}

Launch gnu_screen(const std::string& screenrc) {
  return [screenrc](const DistCopy& dist, const std::vector<std::string>& args) {
    return in_gnu_screen(dist, screenrc, dist.exe(), args);
  };
}

// GNU screen as it comes: erased cells in the default background, and an
// entry (screen.xterm-256color) without bce.
TEST(GuardTerminals, InsideGnuScreenTheColoursAreAsInAPlainTerminal) {
  draws_as_a_plain_terminal(gnu_screen("startup_message off\n"));
}

// defbce on, but still an entry without bce: the guard erases no colour.
TEST(GuardTerminals, InsideGnuScreenWithBceTheColoursAreAsInAPlainTerminal) {
  draws_as_a_plain_terminal(gnu_screen("startup_message off\ndefbce on\n"));
}

// defbce on with an entry that says so (screen-bce): the guard erases.
TEST(GuardTerminals, InsideGnuScreenWithBceAndItsEntryTheColoursAreAsInAPlainTerminal) {
  draws_as_a_plain_terminal(gnu_screen("startup_message off\ndefbce on\nterm screen-bce\n"));
}

// tmux erases in the current background, whatever its entries say.
TEST(GuardTerminals, InsideTmuxTheColoursAreAsInAPlainTerminal) {
  draws_as_a_plain_terminal([](const DistCopy& dist, const std::vector<std::string>& args) {
    return in_tmux(dist, dist.exe(), args);
  });
}

// A terminal without an alternate screen keeps what was drawn on it: the
// guard clears it on the way out, so the shell prompt lands on a blank
// screen at the top.
TEST(GuardTerminals, LeavesATerminalWithoutAlternateScreenBlank) {
  DistCopy dist;
  PtyOptions options;
  options.alt_screen = false;
  PtySession pty{dist.exe(), {"LOCK"}, options};
  ASSERT_TRUE(shows(pty, "Esc=Exit", kStart)) << pty.error_output();
  pty.send("\x1b");
  ASSERT_TRUE(shows(pty, "Enter Password?"));
  pty.send("VIGILOX\r");
  ASSERT_TRUE(pty.wait_exit(kAnswer));
  EXPECT_EQ(pty.exit_status(), 0);
  for (int r = 0; r < 25; ++r) {
    EXPECT_EQ(pty.screen().row_utf8(r), std::string(80, ' ')) << "row " << r;
  }
  EXPECT_EQ(pty.screen().cursor_row(), 0);
  EXPECT_EQ(pty.screen().cursor_column(), 0);
}

bool is_line_drawing(uint32_t ch) { return ch >= 0x2500 && ch <= 0x257F; }

// The setup console's first screen under LC_ALL=C: 7-bit bytes only, and
// cell for cell what the UTF-8 terminal shows, with double lines drawn as
// single ones and other non-ASCII glyphs as one ASCII character each.
TEST(GuardTerminals, ACLocaleGets7BitOutputWithLineDrawingInPlace) {
  auto first_screen = [](const std::string& lc_all, std::string* bytes) {
    DistCopy dist;
    PtyOptions options;
    if (!lc_all.empty()) options.env = {{"LC_ALL", lc_all}};
    auto pty = std::make_unique<PtySession>(dist.exe(), std::vector<std::string>{}, options);
    EXPECT_TRUE(shows(*pty, "Personalize your copy of Vigilox!", kStart)) << pty->error_output();
    pty->read_for(500ms);
    if (bytes) *bytes = pty->output();
    std::vector<std::vector<uint32_t>> cells(25, std::vector<uint32_t>(80));
    for (int r = 0; r < 25; ++r) {
      for (int c = 0; c < 80; ++c) cells[r][c] = pty->screen().char_at(r, c);
    }
    return cells;
  };
  std::string narrow_bytes;
  const auto utf8 = first_screen("", nullptr);
  const auto narrow = first_screen("C", &narrow_bytes);
  for (unsigned char b : narrow_bytes) ASSERT_LT(b, 0x80) << "a byte that is not 7-bit";
  EXPECT_NE(narrow_bytes.find("\x1b(0"), std::string::npos) << "the DEC graphics set is used";
  int lines = 0;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      const uint32_t u = utf8[r][c], n = narrow[r][c];
      SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
      if (u < 0x80) {
        EXPECT_EQ(n, u);
      } else if (is_line_drawing(u)) {
        EXPECT_TRUE(is_line_drawing(n)) << std::hex << u << " shown as " << n;
        ++lines;
      } else {
        EXPECT_TRUE(n < 0x80 || n == 0x2592 || n > 0xFF) << std::hex << u << " shown as " << n;
      }
    }
  }
  EXPECT_GT(lines, 100) << "the boxes are drawn";
}

// A first start into the console, then Change Passwords (with the built-in
// master password) and User password.
::testing::AssertionResult open_the_user_password_change(PtySession& pty) {
  auto r = vxtest::into_console(pty, "Ada Lovelace", "VIGILOX");
  if (!r) return r;
  pty.send("c");
  if (!(r = shows(pty, "Enter Password?"))) return r;
  pty.send("MASTER\r");
  if (!(r = shows(pty, "User password"))) return r;
  pty.send("u");
  return ::testing::AssertionSuccess();
}

// Pastes longer than the 15-key BIOS buffer arrive whole: a 25-character
// password from a password manager, and a 400-character message.
TEST(GuardTerminals, LongPastesArriveWhole) {
  const std::string password = "Correct-Horse-Battery-42!";  // 25 characters
  ASSERT_EQ(password.size(), 25u);
  DistCopy dist;
  {
    // A first start, then a new user password of 25 characters.
    PtySession pty{dist.exe(), {}};
    ASSERT_TRUE(open_the_user_password_change(pty));
    // Typed at a person's pace here, so that a cut paste below cannot match.
    auto type = [&](const std::string& text) {
      for (char c : text) {
        pty.send(std::string(1, c));
        pty.read_for(20ms);
      }
    };
    ASSERT_TRUE(shows(pty, "Enter New Password?"));
    type(password + "\r");
    ASSERT_TRUE(shows(pty, "Re-Enter Password?"));
    type(password + "\r");
    ASSERT_TRUE(pty.wait_for([&] { return !shows(pty, "Re-Enter Password?", 0ms); }, kAnswer));
    pty.send("x");
    pty.read_for(300ms);
    pty.send("a");  // save
    pty.read_for(500ms);
    pty.send("x");
    ASSERT_TRUE(pty.wait_exit(kStart)) << screen_text(pty.screen());
  }
  {
    PtySession pty{dist.exe(), {"LOCK"}};
    ASSERT_TRUE(shows(pty, "Esc=Exit", kStart));
    // The message: 8 lines of 49 characters, each ended by Enter.
    std::vector<std::string> lines;
    std::string message;
    for (int i = 0; i < 8; ++i) {
      std::string line = "Line " + std::to_string(i + 1) + " ";
      while (line.size() < 49) line += static_cast<char>('a' + (line.size() + i) % 26);
      lines.push_back(line);
      message += line + "\r";
    }
    ASSERT_EQ(message.size(), 400u);
    pty.send(" ");
    ASSERT_TRUE(shows(pty, "Enter Message"));
    pty.send("\x1b[200~" + message + "\x1b[201~");
    ASSERT_TRUE(shows(pty, lines.back())) << screen_text(pty.screen());
    pty.send("\x1b[21~");  // F10
    ASSERT_TRUE(shows(pty, "Message saved!"));
    ASSERT_TRUE(pty.wait_for([&] { return !shows(pty, "Message saved!", 0ms); }, kStart));
    const std::string log = dist.plain("VIGILOX.004");
    for (const std::string& line : lines) EXPECT_TRUE(contains(log, line)) << line;
    // The pasted password opens the lock; a wrong one would be logged.
    pty.send("\x1b");
    ASSERT_TRUE(shows(pty, "Enter Password?"));
    pty.send("\x1b[200~" + password + "\x1b[201~\r");
    ASSERT_TRUE(shows(pty, "View messages", kStart)) << screen_text(pty.screen());  // after the reminder
    EXPECT_FALSE(fs::exists(dist.dir / "VIGILOX.003")) << "no violation";
  }
}

// A paste that ends a password dialog with Enter does not run on into the
// next one: a new password pasted twice in one go is not taken as its own
// confirmation.
TEST(GuardTerminals, ThePasteEndsWithThePasswordDialog) {
  DistCopy dist;
  PtySession pty{dist.exe(), {}};
  ASSERT_TRUE(open_the_user_password_change(pty));
  ASSERT_TRUE(shows(pty, "Enter New Password?"));
  pty.send("\x1b[200~abc\rabc\r\x1b[201~");
  ASSERT_TRUE(shows(pty, "Re-Enter Password?"));
  pty.read_for(1500ms);
  EXPECT_TRUE(shows(pty, "Re-Enter Password?", 0ms)) << "the second dialog still waits: "
                                                      << screen_text(pty.screen());
}

}  // namespace
