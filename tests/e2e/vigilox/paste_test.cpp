// Pastes into the guard's text fields in a pseudo-terminal: the visitor's
// message, pasted right behind the Space that opens its editor, and the
// owner's name at the first start.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "support/dist_copy.h"
#include "support/guard_console.h"
#include "support/pty_session.h"

namespace {

using namespace std::chrono_literals;
using vxtest::DistCopy;
using vxtest::PtySession;
using vxtest::screen_text;
using vxtest::shows;

constexpr auto kStart = 20s;  // the notice, a dissolve, a sanitizer's start

std::string bracketed(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }

// `count` cells of a row, as ASCII ('?' for anything else).
std::string cells(PtySession& pty, int row, int column, int count) {
  std::string s;
  for (int c = column; c < column + count; ++c) {
    const uint32_t ch = pty.screen().char_at(row, c);
    s += ch == 0 ? ' ' : ch < 0x80 ? static_cast<char>(ch) : '?';
  }
  return s;
}

// Words split over lines of 50 cells as typing does: a line that reaches
// the 50th cell breaks at its last blank, and that blank ends it.
std::vector<std::string> wrapped(std::string text) {
  std::vector<std::string> lines;
  while (text.size() >= 50) {
    const size_t blank = text.rfind(' ', 49);
    lines.push_back(text.substr(0, blank));
    text.erase(0, blank + 1);
  }
  lines.push_back(text);
  return lines;
}

// The message editor's ten lines of 50 cells.
std::vector<std::string> editor_lines(PtySession& pty) {
  std::vector<std::string> lines;
  for (int line = 0; line < 10; ++line) lines.push_back(cells(pty, 7 + line, 14, 50));
  return lines;
}

// Locked, the visitor presses Space and pastes at once, before the editor
// is drawn: the whole paste arrives in it, wrapped as typed text is, and is
// saved so (the wraps as soft breaks, 01h).
TEST(GuardPastes, AMessagePastedRightBehindTheSpaceArrivesWhole) {
  std::string words;
  for (int i = 0; words.size() < 400; ++i) words += "word" + std::to_string(i) + " ";
  words.resize(400);
  for (const std::string& text : {std::string("pasted message of forty characters long!"), words}) {
    SCOPED_TRACE(text.size());
    std::vector<std::string> expected = wrapped(text);
    ASSERT_LE(expected.size(), 10u) << "the text fits the editor";
    std::string record;
    for (size_t i = 0; i < expected.size(); ++i) record += expected[i] + (i + 1 < expected.size() ? '\x01' : '\0');
    for (std::string& line : expected) line.resize(50, ' ');
    expected.resize(10, std::string(50, ' '));

    DistCopy dist;
    PtySession pty{dist.exe(), {"LOCK"}};
    ASSERT_TRUE(shows(pty, "Esc=Exit", kStart)) << pty.error_output();
    pty.send(" " + bracketed(text));
    EXPECT_TRUE(pty.wait_for([&] { return editor_lines(pty) == expected; }, 5s)) << screen_text(pty.screen());
    pty.send("\x1b[21~");  // F10
    ASSERT_TRUE(shows(pty, "Message saved!")) << screen_text(pty.screen());
    EXPECT_NE(dist.plain("VIGILOX.004").find(record), std::string::npos) << "the record holds the text";
  }
}

// At the first start the owner's name is pasted into its field of 30
// cells: it arrives up to the field's length (what comes after the last
// cell overwrites it, as typing does), and is stored.
TEST(GuardPastes, AnOwnerNameArrivesUpToTheFieldsLength) {
  const std::string thirty = "Holloway & Daughters Textiles.";
  ASSERT_EQ(thirty.size(), 30u);
  const struct {
    std::string paste, name;
  } cases[] = {
      {thirty, thirty},
      {thirty + " Ltd", thirty.substr(0, 29) + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paste);
    DistCopy dist;
    PtySession pty{dist.exe(), {}};
    ASSERT_TRUE(shows(pty, "Personalize your copy of Vigilox!", kStart)) << pty.error_output();
    pty.send(bracketed(c.paste));
    EXPECT_TRUE(pty.wait_for([&] { return cells(pty, 7, 32, 30) == c.name; }, 5s)) << screen_text(pty.screen());
    pty.send("\r");
    ASSERT_TRUE(shows(pty, "Is this correct?"));
    pty.send("y");
    // The title box: row 15, centred about column 38 (29 is the last
    // visible character's index).
    EXPECT_TRUE(pty.wait_for([&] { return cells(pty, 15, 24, 30) == c.name; }, 5s)) << screen_text(pty.screen());
    EXPECT_NE(dist.plain("VIGILOX.001").find(c.name), std::string::npos) << "the settings file holds it";
  }
}

}  // namespace
