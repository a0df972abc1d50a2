// A new user's screen from the setup console to the lock, in a pseudo-
// terminal, with the real programs of a fresh distribution copy: Screen
// Editor starts VXPAINT.EXE; a framed picture is drawn by the editor's own
// keys (a blue background, a red box with a yellow frame, a line through
// it, a chart character, a live time field) and saved as slot C with a
// description; File > Exit gives the console its screen back whole; the
// slot is selected and the settings saved; VIGILOX.EXE LOCK then shows
// exactly that picture, the time ticking in the field.
#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/dist_copy.h"
#include "support/guard_console.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using vxtest::PtySession;
using vxtest::screen_text;
using vxtest::shows_text;

constexpr auto kWait = 30s;  // a loaded machine, hashing, a sanitizer's start
// The lock shows its screen for the on-time (10 s), then the saver for the
// off-time (10 s): a wait for the picture may have to outlast one off period.
constexpr auto kLockWait = 60s;

// xterm's function keys and arrows.
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF3 = "\x1bOR";
constexpr const char* kF4 = "\x1bOS";
constexpr const char* kF7 = "\x1b[18~";
constexpr const char* kF8 = "\x1b[19~";
constexpr const char* kF10 = "\x1b[21~";
constexpr const char* kUp = "\x1b[A";
constexpr const char* kDown = "\x1b[B";
constexpr const char* kRight = "\x1b[C";

// The picture's attributes: the background chosen with F7, the text colour
// with F8 (yellow on red), in which box, line, character and field are drawn.
constexpr int kBackground = 0x17;
constexpr int kInk = 0x4E;
// Where things are drawn (row, column of the picture).
constexpr int kBoxTop = 5, kBoxLeft = 10, kBoxBottom = 12, kBoxRight = 40;
constexpr int kLineRow = 8, kLineStart = 4, kLineEnd = 46;
constexpr int kCharRow = 10, kCharColumn = 25;
constexpr int kTimeRow = 11, kTimeColumn = 16;
constexpr uint32_t kHeart = 0x2665;  // CP437 03h, picked in the character chart
const std::string kDescription = "Ada's red box";

// DOS colour numbers to the terminal's palette (red and blue swapped).
int ansi(int dos) { return (dos & 8) | (dos & 1) << 2 | (dos & 2) | (dos & 4) >> 2; }

// A blank shows only its background: its foreground is not part of what
// the user sees (the writer does not send it).
bool has_colours(const vxtest::CellStyle& s, int attribute) {
  const bool blank = s.ch == ' ' || s.ch == 0;
  return (blank || s.fg_index == ansi(attribute & 15)) && s.bg_index == ansi(attribute >> 4 & 7) &&
         (blank || !s.blink);
}

// One cell as text: character and colours.
// A blank's foreground and blink are not part of what it shows.
std::string cell_text(const vxtest::CellStyle& s) {
  const bool blank = s.ch == ' ' || s.ch == 0;
  return std::to_string(s.ch) + "/" + (blank ? std::string("-") : std::to_string(s.fg_index)) + "/" +
         std::to_string(s.bg_index) + (s.fg_rgb && !blank ? "r" : "") + (s.bg_rgb ? "R" : "") +
         (s.blink && !blank ? "b" : "");
}

bool in_time_field(int row, int column) {
  return row == kTimeRow && column >= kTimeColumn && column < kTimeColumn + 8;
}

// Rows first..last, every cell, leaving out the time field's eight cells
// (the editor shows its placeholder there, the guard the time).
std::vector<std::string> cells(PtySession& pty, int first, int last) {
  std::vector<std::string> all;
  for (int r = first; r <= last; ++r) {
    for (int c = 0; c < 80; ++c) {
      all.push_back(in_time_field(r, c) ? "field" : cell_text(pty.screen().cell(r, c)));
    }
  }
  return all;
}

// The console's screen: rows 1-24 as they are, the title bar without its
// live date (columns 1-8) and time (71-78).
std::vector<std::string> console_screen(PtySession& pty) {
  std::vector<std::string> all = cells(pty, 1, 24);
  for (int c = 0; c < 80; ++c) {
    const bool live = (c >= 1 && c <= 8) || (c >= 71 && c <= 78);
    all.push_back(live ? "clock" : cell_text(pty.screen().cell(0, c)));
  }
  return all;
}

std::string field_text(PtySession& pty) {
  std::string text;
  for (int c = kTimeColumn; c < kTimeColumn + 8; ++c) {
    text += static_cast<char>(pty.screen().char_at(kTimeRow, c));
  }
  return text;
}

bool field_in_ink(PtySession& pty) {
  for (int c = kTimeColumn; c < kTimeColumn + 8; ++c) {
    if (!has_colours(pty.screen().cell(kTimeRow, c), kInk)) return false;
  }
  return true;
}

// "hh:mm am" or "hh mm pm" (the colon is a blank on odd seconds): the
// minutes since midnight, or -1.
int dial_minutes(const std::string& t) {
  int hour = 0, minute = 0;
  char separator = 0, half = 0, m = 0;
  if (t.size() != 8 || std::sscanf(t.c_str(), "%2d%c%2d %c%c", &hour, &separator, &minute, &half, &m) != 5) {
    return -1;
  }
  if (hour < 1 || hour > 12 || minute > 59 || (separator != ':' && separator != ' ') ||
      (half != 'a' && half != 'p') || m != 'm' || t[5] != ' ') {
    return -1;
  }
  return (hour % 12) * 60 + minute + (half == 'p' ? 720 : 0);
}

int local_minutes_now() {
  const time_t now = ::time(nullptr);
  tm local{};
  ::localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

struct Session {
  PtySession& pty;

  ::testing::AssertionResult shows(const std::string& text) { return vxtest::shows(pty, text, kWait); }
  ::testing::AssertionResult gone(const std::string& text) {
    if (pty.wait_for([&] { return !shows_text(pty.screen(), text); }, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << text << "\" stayed on\n" << screen_text(pty.screen());
  }
  ::testing::AssertionResult row_shows(int row, const std::string& text) {
    if (pty.wait_row_contains(row, text, kWait)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "waited for \"" << text << "\" in row " << row << " on\n"
                                         << screen_text(pty.screen());
  }
  ::testing::AssertionResult cell_is(int row, int column, uint32_t ch, int attribute) {
    if (pty.wait_for(
            [&] {
              const vxtest::CellStyle s = pty.screen().cell(row, column);
              return s.ch == ch && has_colours(s, attribute);
            },
            kWait)) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "cell " << row << ":" << column << " is "
                                         << cell_text(pty.screen().cell(row, column)) << " on\n"
                                         << screen_text(pty.screen());
  }
  void repeat(const char* key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    pty.send(keys);
  }
  // The editor's or a tool's cursor, as the status line's corner shows it.
  ::testing::AssertionResult at(int row, int column) {
    char corner[32];
    std::snprintf(corner, sizeof corner, "%02d:%02d", row + 1, column + 1);
    return row_shows(24, corner);
  }
  // Down and right from where the cursor is, in steps the keyboard
  // buffer holds, each step seen on the status line.
  ::testing::AssertionResult move(int from_row, int from_column, int row, int column) {
    while (from_row < row || from_column < column) {
      const int down = std::min(row - from_row, 10);
      const int right = std::min(column - from_column, 10 - down);
      repeat(kDown, down);
      repeat(kRight, right);
      from_row += down;
      from_column += right;
      if (auto r = at(from_row, from_column); !r) return r;
    }
    return ::testing::AssertionSuccess();
  }
  // The smart box or line: the tool's cursor from the editor's at 0:0 to
  // the start, Enter, to the end, Enter.
  ::testing::AssertionResult drag(const char* key, const std::string& shape, int row, int column,
                                  int end_row, int end_column) {
    pty.send(key);
    if (auto r = row_shows(24, "Start of " + shape); !r) return r;
    if (auto r = move(0, 0, row, column); !r) return r;
    pty.send("\r");
    if (auto r = row_shows(24, "End of " + shape); !r) return r;
    if (auto r = move(row, column, end_row, end_column); !r) return r;
    pty.send("\r");
    return gone("End of " + shape);
  }
  // A lone Esc, then the menu bar's first entry by its letter once the bar
  // is there (a key right behind an Esc would make it Alt+key).
  ::testing::AssertionResult menu(const char* letter, const std::string& entry) {
    pty.send("\x1b");
    if (auto r = row_shows(0, "Options"); !r) return r;
    pty.send(letter);
    return shows(entry);
  }
  // The colour chart, opened by `key`: the arrows, then Enter when the
  // sample shows the colour.
  ::testing::AssertionResult colour(const char* key, int rights, int ups, int attribute) {
    pty.send(key);
    if (auto r = shows("Color Chart"); !r) return r;
    repeat(kRight, rights);
    repeat(kUp, ups);
    if (auto r = cell_is(8, 34, 'C', attribute); !r) return r << "the colour sample";
    pty.send("\r");
    return gone("Color Chart");
  }
};

// The picture the journey draws, as a user sees it on either program's
// screen: frame, line with its joins, character, colours.
void expect_the_picture(PtySession& pty) {
  auto at = [&](int r, int c) { return pty.screen().cell(r, c); };
  EXPECT_EQ(at(kBoxTop, kBoxLeft).ch, 0x250Cu);      // ┌
  EXPECT_EQ(at(kBoxTop, kBoxRight).ch, 0x2510u);     // ┐
  EXPECT_EQ(at(kBoxBottom, kBoxLeft).ch, 0x2514u);   // └
  EXPECT_EQ(at(kBoxBottom, kBoxRight).ch, 0x2518u);  // ┘
  for (int c = kBoxLeft + 1; c < kBoxRight; ++c) {
    EXPECT_EQ(at(kBoxTop, c).ch, 0x2500u) << c;
    EXPECT_EQ(at(kBoxBottom, c).ch, 0x2500u) << c;
  }
  for (int r = kBoxTop + 1; r < kBoxBottom; ++r) {
    const uint32_t side = r == kLineRow ? 0x253Cu : 0x2502u;  // ┼ where the line crosses
    EXPECT_EQ(at(r, kBoxLeft).ch, side) << r;
    EXPECT_EQ(at(r, kBoxRight).ch, side) << r;
  }
  for (int c = kLineStart; c <= kLineEnd; ++c) {
    if (c != kBoxLeft && c != kBoxRight) {
      EXPECT_EQ(at(kLineRow, c).ch, 0x2500u) << c;
    }
  }
  EXPECT_EQ(at(kLineRow, kLineStart - 1).ch, static_cast<uint32_t>(' '));
  EXPECT_EQ(at(kLineRow, kLineEnd + 1).ch, static_cast<uint32_t>(' '));
  EXPECT_EQ(at(kCharRow, kCharColumn).ch, kHeart);
  // Everything drawn, the box's filled inside included, is in the ink; the
  // rest of the picture has the background colour.
  for (int r = 0; r < 24; ++r) {
    for (int c = 0; c < 80; ++c) {
      const bool drawn = (r >= kBoxTop && r <= kBoxBottom && c >= kBoxLeft && c <= kBoxRight) ||
                         (r == kLineRow && c >= kLineStart && c <= kLineEnd);
      EXPECT_TRUE(has_colours(at(r, c), drawn ? kInk : kBackground)) << r << ":" << c << " "
                                                                      << cell_text(at(r, c));
      if (!drawn) {
        EXPECT_EQ(at(r, c).ch, static_cast<uint32_t>(' ')) << r << ":" << c;
      }
    }
  }
}

TEST(EditorJourney, ANewUsersScreenFromTheConsoleThroughTheEditorToTheLock) {
  vxtest::DistCopy dist;
  std::vector<std::string> picture;  // the editor's rows 0-23, the field left out
  {
    PtySession pty(dist.exe(), {});
    Session console{pty};
    ASSERT_TRUE(vxtest::into_console(pty, "Ada Lovelace", "vigilox"));
    ASSERT_TRUE(console.row_shows(24, "Run Vigilox using the current settings"));
    const std::vector<std::string> before = console_screen(pty);

    // Screen Editor: the real VXPAINT.EXE, its title box, then a blank picture.
    pty.send("e");
    ASSERT_TRUE(console.row_shows(24, "Vigilox Screen Editor 1.0"));
    Session editor{pty};
    ASSERT_TRUE(editor.at(0, 0));
    // F7: a blue background, F8: yellow on red for all that follows.
    ASSERT_TRUE(editor.colour(kF7, 2, 0, kBackground));
    ASSERT_TRUE(editor.cell_is(0, 0, ' ', kBackground));
    ASSERT_TRUE(editor.colour(kF8, 9, 1, kInk));
    // F2: the first corner, Enter, the second corner, Enter.
    ASSERT_TRUE(editor.drag(kF2, "box", kBoxTop, kBoxLeft, kBoxBottom, kBoxRight));
    ASSERT_TRUE(editor.at(0, 0));  // the editor's own cursor did not move
    ASSERT_TRUE(editor.cell_is(kBoxBottom, kBoxRight, 0x2518, kInk));
    // F3: a line from left of the box to right of it, across both sides.
    ASSERT_TRUE(editor.drag(kF3, "line", kLineRow, kLineStart, kLineRow, kLineEnd));
    ASSERT_TRUE(editor.cell_is(kLineRow, kLineEnd, 0x2500, kInk));
    // F4 at the editor's cursor: the chart opens on character 0; three to
    // the right is the heart.
    ASSERT_TRUE(editor.move(0, 0, kCharRow, kCharColumn));
    pty.send(kF4);
    ASSERT_TRUE(editor.shows("Character Chart"));
    editor.repeat(kRight, 3);
    ASSERT_TRUE(editor.shows("003 \u2665"));
    pty.send("\r");
    ASSERT_TRUE(editor.gone("Character Chart"));
    ASSERT_TRUE(editor.cell_is(kCharRow, kCharColumn, kHeart, kInk));
    // F10: the time field's placeholder follows its own cursor; Enter places it.
    pty.send(kF10);
    ASSERT_TRUE(editor.row_shows(24, "Insert time at cursor postion"));
    ASSERT_TRUE(editor.move(0, 0, kTimeRow, kTimeColumn));
    ASSERT_TRUE(editor.row_shows(kTimeRow, "HH:MM pm"));
    pty.send("\r");
    ASSERT_TRUE(editor.gone("Insert time at cursor postion"));
    ASSERT_TRUE(editor.at(kCharRow, kCharColumn));
    ASSERT_TRUE(pty.wait_for([&] { return field_text(pty) == "HH:MM pm" && field_in_ink(pty); }, kWait))
        << screen_text(pty.screen());
    expect_the_picture(pty);
    picture = cells(pty, 0, 23);

    // Esc, File, Save As: slot C by its letter, Enter, the description, Enter.
    ASSERT_TRUE(editor.menu("f", "save As"));
    pty.send("a");
    ASSERT_TRUE(editor.shows("Screen Selection"));
    pty.send("c");
    ASSERT_TRUE(editor.row_shows(4, "Screen: C"));
    pty.send("\r");
    ASSERT_TRUE(pty.wait_for([&] { return pty.screen().cursor_visible() && pty.screen().cursor_row() == 4; },
                             kWait))
        << "the description field takes the typing\n" << screen_text(pty.screen());
    pty.send(kDescription + "\r");
    ASSERT_TRUE(editor.shows("Display screen saved!"));
    ASSERT_TRUE(editor.gone("Display screen saved!"));
    ASSERT_TRUE(editor.menu("f", "Exit"));
    pty.send("x");

    // The console again, exactly as it was before the editor.
    EXPECT_TRUE(pty.wait_for([&] { return console_screen(pty) == before; }, kWait)) << screen_text(pty.screen());
    ASSERT_FALSE(pty.exited());
    // Select screen: C with its new description, Enter; then Save settings.
    pty.send("s");
    ASSERT_TRUE(console.shows("Screen Selection"));
    pty.send("c");
    ASSERT_TRUE(console.row_shows(4, "C " + kDescription));
    pty.send("\r");
    ASSERT_TRUE(console.gone("Screen Selection"));
    pty.send("a");
    ASSERT_TRUE(pty.wait_for([&] { return dist.plain("VIGILOX.001").substr(106, 2) == std::string("C\0", 2); },
                             kWait))
        << "the choice reaches the settings file";
    ASSERT_TRUE(console.row_shows(24, "Run Vigilox using the current settings"));
    pty.send("x");  // Exit: nothing unsaved, no question
    ASSERT_TRUE(pty.wait_exit(kWait)) << screen_text(pty.screen());
    EXPECT_EQ(pty.exit_status(), 0);
  }
  const std::string file = dist.plain("VIGILOX.SCR");
  ASSERT_EQ(file.size(), 100698u);
  EXPECT_EQ(file.substr(2 * 25, 25), kDescription + std::string(25 - kDescription.size(), ' '));

  // LOCK: the picture, cell for cell, with the time ticking in the field.
  PtySession pty(dist.exe(), {"LOCK"});
  Session lock{pty};
  ASSERT_TRUE(pty.wait_row_contains(24, "Esc=Exit", kLockWait))
      << screen_text(pty.screen()) << "exited " << pty.exited() << ", status " << pty.exit_status() << ", "
      << pty.output().size() << " bytes written\n"
      << pty.error_output();
  std::string seen[2];  // the field with its colon, and on an odd second without
  for (const char separator : {':', ' '}) {
    ASSERT_TRUE(pty.wait_for(
        [&] {
          const std::string t = field_text(pty);
          return t[2] == separator && dial_minutes(t) >= 0 && field_in_ink(pty) && cells(pty, 0, 23) == picture;
        },
        kLockWait))
        << "the saved picture with a live time (\"" << field_text(pty) << "\") on\n"
        << screen_text(pty.screen());
    seen[separator == ' '] = field_text(pty);
  }
  expect_the_picture(pty);
  // The guard's time is the host's local time.
  for (const std::string& t : seen) {
    const int difference = (dial_minutes(t) - local_minutes_now() + 1440) % 1440;
    EXPECT_TRUE(difference <= 1 || difference == 1439) << t;
  }
  // The built-in password ends the lock.
  pty.send("\x1b");
  ASSERT_TRUE(lock.shows("Enter Password?"));
  pty.send("vigilox\r");
  ASSERT_TRUE(pty.wait_exit(kWait)) << screen_text(pty.screen());
  EXPECT_EQ(pty.exit_status(), 0);
}

}  // namespace
