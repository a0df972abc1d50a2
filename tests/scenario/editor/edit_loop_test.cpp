// The edit loop: typing, the cursor keys, the status-line buttons and the
// mouse, the key list, and undo/redo of changes to the picture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/edit_loop.h"
#include "editor/state.h"
#include "editor/undo.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "support/screen_picture.h"
#include "toolkit/screen.h"

namespace {

using vx::paint::editor_state;
namespace keys = pc::keys;

uint16_t cell(int row, int column) { return editor_state.edit_screen.cells[row * 80 + column]; }

// Row `row` of the picture: `text` from column 0, blanks after it.
void fill_row(int row, const std::string& text) {
  for (int c = 0; c < 80; ++c) {
    const char ch = c < static_cast<int>(text.size()) ? text[static_cast<size_t>(c)] : ' ';
    editor_state.edit_screen.cells[row * 80 + c] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(ch));
  }
}

std::string full_row() {
  std::string s;
  for (int c = 0; c < 80; ++c) s += static_cast<char>('0' + c % 10 + (c / 10) % 2 * 17);
  return s;
}

TEST(EditLoop, TypingAtColumn79StaysThere) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.host.click(0, 79).type("AB");
  EXPECT_EQ(pc.run_loop(), -1);
  EXPECT_EQ(cell(0, 79), 0x0742);  // B over A: the cursor stayed on column 79
  EXPECT_EQ(cell(0, 78), 0x0720);
  EXPECT_EQ(editor_state.cursor_column, 79);
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(pc.host.char_at(0, 79), 'B');  // shown at once
}

TEST(EditLoop, InsertModeAtAFullRowLosesColumn79) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  const std::string row = full_row();
  pc.host.checkpoint([&] { fill_row(3, row); }).click(3, 10).key(keys::kIns).type("*");
  pc.run_loop();
  EXPECT_EQ(vx::screen_state.insert_mode, 1);
  EXPECT_EQ(cell(3, 10) & 0xFF, '*');
  for (int c = 11; c < 80; ++c) EXPECT_EQ(cell(3, c) & 0xFF, row[static_cast<size_t>(c - 1)]) << c;
  for (int c = 0; c < 10; ++c) EXPECT_EQ(cell(3, c) & 0xFF, row[static_cast<size_t>(c)]) << c;
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 24, 68, "│I│"));
}

TEST(EditLoop, DelAndBackspaceCloseTheRowAndKeepColumn79sAttribute) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  const std::string row = full_row();
  pc.host.checkpoint([&] {
    fill_row(2, row);
    editor_state.edit_screen.cells[2 * 80 + 79] = 0x4E00 | static_cast<uint8_t>(row[79]);
  });
  pc.host.click(2, 5).key(keys::kDel).key(keys::kBackspace).click(2, 0).key(keys::kBackspace);
  pc.run_loop();
  // Del took column 5, Backspace column 4; Backspace at column 0 did nothing.
  std::string expected = row.substr(0, 4) + row.substr(6) + "  ";
  for (int c = 0; c < 80; ++c) EXPECT_EQ(cell(2, c) & 0xFF, static_cast<uint8_t>(expected[c])) << c;
  EXPECT_EQ(cell(2, 79), 0x4E20);  // a blank in the attribute column 79 had
  EXPECT_EQ(cell(2, 78), 0x4E20);
  EXPECT_EQ(editor_state.cursor_column, 0);
}

struct MoveCase {
  const char* name;
  const char* row;  // row 4's text; "full" = 80 visible characters
  int column;       // where the cursor starts
  uint16_t key;
  int to_column;
};

TEST(EditLoop, CursorKeysByTheTable) {
  const MoveCase cases[] = {
      {"Tab from 0", "", 0, keys::kTab, 5},
      {"Tab from 7", "", 7, keys::kTab, 10},
      {"Tab from 70", "", 70, keys::kTab, 75},
      {"Tab from 71", "", 71, keys::kTab, 71},
      {"Shift+Tab from 10", "", 10, keys::kShiftTab, 5},
      {"Shift+Tab from 11", "", 11, keys::kShiftTab, 10},
      {"Shift+Tab from 0", "", 0, keys::kShiftTab, 0},
      {"Home on an empty row", "", 40, keys::kHome, 0},
      {"End on an empty row", "", 40, keys::kEnd, 1},
      {"Home past control glyphs", "\x01\x1F  x  y", 40, keys::kHome, 4},
      {"End after the last visible", "  ab cd  ", 0, keys::kEnd, 7},
      {"Home on a full row", "full", 40, keys::kHome, 0},
      {"End on a full row", "full", 0, keys::kEnd, 79},
      {"Left at 0", "", 0, keys::kLeft, 0},
      {"Right at 79", "", 79, keys::kRight, 79},
  };
  for (const MoveCase& c : cases) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    const std::string text = std::string(c.row) == "full" ? full_row() : c.row;
    pc.host.checkpoint([&] { fill_row(4, text); }).click(4, c.column).key(c.key);
    pc.run_loop();
    EXPECT_EQ(editor_state.cursor_column, c.to_column) << c.name;
    EXPECT_EQ(editor_state.cursor_row, 4) << c.name;
  }
}

TEST(EditLoop, EnterAndTheRowLimits) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.host.click(23, 40).key(keys::kEnter).key(keys::kDown);
  pc.run_loop();
  EXPECT_EQ(editor_state.cursor_row, 23);  // Enter on row 23 stays on row 23
  EXPECT_EQ(editor_state.cursor_column, 0);
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 24, 68, "│O│■│ 24:01 "));
}

TEST(EditLoop, UpStopsAtRow0) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  pc.host.type("x").key(keys::kEnter).key(keys::kUp).key(keys::kUp);
  pc.run_loop();
  EXPECT_EQ(editor_state.cursor_row, 0);
  EXPECT_EQ(editor_state.cursor_column, 0);
}

TEST(EditLoop, StatusLineClicks) {
  // Column 3 of row 24 is <Esc=Menu>: the bar opens; column 50 does nothing.
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool bar_open = false;
  pc.host.click(5, 7).click(24, 50).checkpoint([&] {
    EXPECT_EQ(editor_state.cursor_row, 5);
    EXPECT_EQ(editor_state.cursor_column, 7);
  });
  // The button flashes for 4 ticks before the bar opens.
  pc.host.click(24, 3).wait_ticks(8).checkpoint([&] { bar_open = vxtest::shows_text(pc.host, " File  Draw  Options "); });
  pc.run_loop();
  EXPECT_TRUE(bar_open);
}

TEST(EditLoop, RightClickOpensTheMenuAndF1sButtonTheKeyList) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool open = false, key_list = false;
  pc.host.click(10, 10, 2).wait_ticks(8).checkpoint([&] { open = vxtest::shows_text(pc.host, " File  Draw  Options "); });
  pc.host.key(keys::kEsc).click(24, 15).wait_ticks(8).checkpoint([&] {
    key_list = vxtest::shows_text(pc.host, "F10 Time insert/remove");
  });
  pc.run_loop();
  EXPECT_TRUE(open);
  EXPECT_TRUE(key_list);
}

TEST(EditLoop, UndoAndRedoOfTypingAndDeleting) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::vector<uint16_t> seen;
  auto note = [&] { seen.push_back(cell(0, 0)); seen.push_back(cell(0, 1)); };
  const uint16_t undo = keys::for_char(26), redo = keys::for_char(25);  // Ctrl-Z, Ctrl-Y
  pc.host.type("ab").key(keys::kHome).key(keys::kDel).checkpoint(note);  // "b"
  pc.host.key(undo).checkpoint(note);   // "ab"
  pc.host.key(undo).checkpoint(note);   // "a"
  pc.host.key(redo).checkpoint(note);   // "ab"
  pc.host.key(undo).type("x").checkpoint(note);  // "x" over "a"
  pc.host.key(redo).checkpoint(note);   // the change dropped the redo steps
  pc.host.key(undo).checkpoint(note);   // "a"
  pc.run_loop();
  const std::vector<uint16_t> expected = {0x0762, 0x0720, 0x0761, 0x0762, 0x0761, 0x0720, 0x0761,
                                          0x0762, 0x0778, 0x0720, 0x0778, 0x0720, 0x0761, 0x0720};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(editor_state.screen_changed, 1);
}

TEST(EditLoop, UndoKeepsAtLeastAHundredStepsAndCursorMovesAreNoSteps) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  // 150 changes (the last ones over and over on column 79), cursor keys
  // between them.
  for (int i = 0; i < 150; ++i) {
    pc.host.type(std::string(1, static_cast<char>('a' + i % 26))).key(keys::kLeft).key(keys::kRight);
  }
  for (int i = 0; i < 200; ++i) pc.host.key(keys::for_char(26));
  pc.run_loop();
  // Every undo took back one change; the oldest ones beyond the history stay.
  int typed = 0;
  for (int i = 0; i < 80; ++i) typed += (editor_state.edit_screen.cells[i] & 0xFF) != ' ';
  EXPECT_EQ(typed, 150 - vx::paint::kUndoSteps);
  EXPECT_GE(vx::paint::kUndoSteps, 100);
}

// A paste types its characters in order, as typing does, and is one undo
// step however long it is; a typed key between two pastes parts them.
TEST(EditLoop, APasteIsOneUndoStep) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  // Rows 0-4 of the picture, each without its trailing blanks.
  auto rows = [] {
    std::vector<std::string> out;
    for (int r = 0; r < 5; ++r) {
      std::string row;
      for (int c = 0; c < 80; ++c) row += static_cast<char>(vx::paint::editor_state.edit_screen.cells[r * 80 + c] & 0xFF);
      out.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    return out;
  };
  std::string line;
  while (line.size() < 78) line += "paste ";
  line.pop_back();  // 77 characters
  const std::string paste = line + "\r" + line + "\r" + line;
  ASSERT_GT(paste.size(), static_cast<size_t>(vx::paint::kUndoSteps)) << "more changes than steps kept";
  const uint16_t undo = keys::for_char(26), redo = keys::for_char(25);  // Ctrl-Z, Ctrl-Y
  std::vector<std::vector<std::string>> seen;
  auto note = [&] { seen.push_back(rows()); };
  pc.host.type("ab\r").paste(paste).key(keys::kDown).key(keys::kHome);
  pc.host.paste("one").key(keys::kRight).paste("two").checkpoint(note);
  for (uint16_t k : {undo, undo, undo, undo, redo, redo}) pc.host.key(k).checkpoint(note);
  pc.run_loop();
  using Rows = std::vector<std::string>;
  const Rows expected[] = {
      {"ab", line, line, line, "one two"},
      {"ab", line, line, line, "one"},  // Ctrl-Z: the second paste
      {"ab", line, line, line, ""},     // the first short one
      {"ab", "", "", "", ""},           // the long paste in one step
      {"a", "", "", "", ""},            // typed keys are a step each
      {"ab", "", "", "", ""},           // Ctrl-Y
      {"ab", line, line, line, ""},     // the long paste again
  };
  ASSERT_EQ(seen.size(), std::size(expected));
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], expected[i]) << "step " << i;
}

}  // namespace
