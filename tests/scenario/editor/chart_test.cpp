// The character chart: placed away from the cursor, its grid, marks and
// instruction line, its memory of the last character after Esc, clicks.
#include <string>

#include "editor/state.h"
#include "editor/tools.h"
#include "support/editor_fixture.h"
#include "support/editor_picture.h"
#include "support/screen_picture.h"

namespace {

namespace keys = pc::keys;
using vx::paint::editor_state;

// The cursor's half of the screen decides each coordinate: rows from 12 down put the chart at row
// 1, others at row 13; columns from 40 on put it at column 2, others at column 42. The cases 11
// and 12, and 39 and 40, pin both borders.
TEST(CharacterChart, PlacedInTheQuadrantAwayFromTheCursor) {
  const struct {
    int row, column;
    int origin_row, origin_column;  // the interior's first cell
  } cases[] = {
      {20, 60, 1, 2}, {12, 40, 1, 2}, {20, 10, 1, 42}, {12, 39, 1, 42},
      {5, 60, 13, 2}, {11, 40, 13, 2}, {5, 10, 13, 42}, {0, 0, 13, 42},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "cursor " << c.row << "," << c.column);
    vxtest::EditorPc pc;
    bool frame = false, grid = false;
    uint8_t mark = 0, code_attr = 0, letter_attr = 0;
    std::string code, title, help;
    pc.host.checkpoint([&] {
      const int r = c.origin_row, col = c.origin_column;
      // Two opposite corners fix the size: the interior is 9 rows by 36 columns, with the frame
      // one cell outside it.
      frame = pc.host.char_at(r - 1, col - 1) == 0xDA && pc.host.char_at(r + 9, col + 36) == 0xD9;
      title = pc.host.text(r - 1, col + 10, 17);
      code = pc.host.text(r, col + 2, 3);
      code_attr = pc.host.attr_at(r, col + 2);
      // The grid starts at (r + 1, col + 2) with 32 characters to a row. A is 65, or 2 * 32 + 1,
      // so it stands at (r + 3, col + 3); 255 is 7 * 32 + 31, the last cell at (r + 8, col + 33).
      grid = pc.host.char_at(r + 3, col + 3) == 'A' && pc.host.char_at(r + 8, col + 33) == 0xFF;
      letter_attr = pc.host.attr_at(r + 3, col + 3);
      mark = pc.host.attr_at(r + 1, col + 2);
      help = pc.host.text(24, 0, 68);
    });
    pc.host.key(keys::kEsc);
    pc.run([&] {
      vxtest::place_cursor(c.row, c.column);
      vx::paint::character_chart();
    });
    EXPECT_TRUE(frame);
    EXPECT_EQ(title, " Character Chart ");
    EXPECT_EQ(code, "000");
    EXPECT_EQ(code_attr, 0x1E);    // the information colour's background, the hot colour
    EXPECT_TRUE(grid);
    EXPECT_EQ(letter_attr, 0x1F);
    EXPECT_EQ(mark, 0xDE);         // the select colour's background, hot, blinking
    // The instruction is cut at the help line's 68 columns.
    EXPECT_EQ(help, std::string("<Esc=Cancel> <Enter=Select> Select a character to place at cursor position")
                        .substr(0, 68));
    // Esc: the chart is gone and nothing was placed.
    EXPECT_EQ(editor_state.screen_changed, 0);
    // The 24 picture rows of 80 cells; the status line on row 24 is left out.
    for (int i = 0; i < 1920; ++i) ASSERT_EQ(pc.host.cell(i), 0x0720) << i;
  }
}

TEST(CharacterChart, EscKeepsTheCharacterLastHighlighted) {
  vxtest::EditorPc pc;
  std::string code;
  uint8_t shown = 0;
  // Two rows down and one right from character 0 is 2 * 32 + 1 = 65. Esc ends the first call, so
  // the keys and the checkpoint after it belong to the second.
  pc.host.key(keys::kDown).key(keys::kDown).key(keys::kRight).key(keys::kEsc).wait_ticks(5);
  pc.host.checkpoint([&] {
    // With the cursor at (3, 7) the interior starts at (13, 42), so the code is at column 44 and
    // the character itself at 48.
    code = pc.host.text(13, 44, 3);
    shown = pc.host.char_at(13, 48);
  });
  pc.host.key(keys::kEnter);
  pc.run([&] {
    vx::paint::text_colour = 0x1E;
    vxtest::place_cursor(3, 7);
    vx::paint::character_chart();
    // Checked between the two calls: Esc remembers the character but must leave the picture and
    // its change flag alone.
    EXPECT_EQ(editor_state.screen_changed, 0);
    EXPECT_EQ(editor_state.last_char, 'A');
    EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 7], 0x0720);
    vx::paint::character_chart();
  });
  EXPECT_EQ(code, "065");
  EXPECT_EQ(shown, 'A');
  EXPECT_EQ(editor_state.screen_changed, 1);
  EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 7], 0x1E41);
  EXPECT_EQ(pc.host.cell(3 * 80 + 7), 0x1E41);
  EXPECT_EQ(editor_state.cursor_row * 80 + editor_state.cursor_column, 3 * 80 + 7);  // not moved
}

TEST(CharacterChart, EdgesAndClicks) {
  const struct {
    const char* name;
    void (*script)(pc::HeadlessHost&);
    // The code expected in the picture, or -1 if nothing is to be placed.
    int placed;
  } cases[] = {
      {"Up and Left stop at the first character",
       [](pc::HeadlessHost& h) { h.key(keys::kUp).key(keys::kLeft).key(keys::kEnter); }, 0},
      {"Down and Right stop at the last",
       [](pc::HeadlessHost& h) {
         // More presses than needed, since 7 rows down and 31 columns right already reach 255; the
         // rest must neither wrap nor leave the grid.
         for (int i = 0; i < 9; ++i) h.key(keys::kDown);
         for (int i = 0; i < 33; ++i) h.key(keys::kRight);
         h.key(keys::kEnter);
       },
       255},
      // The interior starts at row 13, column 42; the grid one row below it.
      {"a click on the grid moves, Enter places",
       [](pc::HeadlessHost& h) { h.click(20, 44 + 8).wait_ticks(1).key(keys::kEnter); }, 6 * 32 + 8},
      {"a click on <Enter=Select> places", [](pc::HeadlessHost& h) { h.click(24, 20); }, 0},
      {"a click on <Esc=Cancel> places nothing", [](pc::HeadlessHost& h) { h.click(24, 5); }, -1},
      {"a click outside the grid does nothing",
       [](pc::HeadlessHost& h) { h.click(2, 2).wait_ticks(1).key(keys::kEnter); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    c.script(pc.host);
    pc.run([&] {
      // The click positions in the cases depend on this cursor, which puts the chart at the lower
      // right. Row 20, column 52 is then 6 rows and 8 columns into the grid, character 200.
      vxtest::place_cursor(0, 0);
      vx::paint::character_chart();
    });
    // Character 0 is stored as 0700h, while an untouched cell is 0720h, so placing the first
    // character can be told from placing nothing.
    EXPECT_EQ(editor_state.edit_screen.cells[0], c.placed < 0 ? 0x0720 : 0x0700 | c.placed);
    EXPECT_EQ(editor_state.screen_changed, c.placed < 0 ? 0 : 1);
  }
}

}  // namespace
