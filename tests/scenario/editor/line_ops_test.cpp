// Insert and delete line with the row picker, the text and background
// colours, and the date and time fields with their placement.
#include <string>

#include "editor/state.h"
#include "editor/tools.h"
#include "support/editor_fixture.h"
#include "support/editor_picture.h"
#include "support/screen_picture.h"

namespace {

namespace keys = pc::keys;
using vx::paint::editor_state;

// Calls the editor's tools directly inside pc.run, without the menus or the edit loop. The keys
// and clicks queued beforehand are used up by the pickers which those tools open, so the order of
// the script must match the order of the calls. The body sets up the picture in editor_state, and
// afterwards the tests compare cells, header fields and the changed flag. Checkpoints catch help
// lines and marks that vanish when a picker closes. This helper reads a cell of the picture in
// memory, which is separate from what the host's screen shows.
uint16_t cell(int row, int column) { return editor_state.edit_screen.cells[row * 80 + column]; }

// Rows 0-23 hold the letters A-X at column 0, in attribute 07h; the cell
// at (row, 5) is in 4Eh.
void letter_rows(int coloured_row) {
  for (int r = 0; r < 24; ++r) {
    editor_state.edit_screen.cells[r * 80] = static_cast<uint16_t>(0x0700 | ('A' + r));
  }
  // Column 5 keeps the coloured blank clear of the letters in column 0.
  editor_state.edit_screen.cells[coloured_row * 80 + 5] = 0x4E20;
}

TEST(LineOperations, InsertAndDeleteOnTheFirstAndLastRow) {
  // Each letters string has 24 characters, one per row. An insert pushes the last row, X, off the
  // picture; a delete moves the rows below up and leaves the blank at row 23.
  const struct {
    const char* name;
    void (*operation)();
    int row;
    const char* letters;  // column 0 of rows 0-23 afterwards; blank = the new row
  } cases[] = {
      {"insert on row 0", vx::paint::insert_line, 0, " ABCDEFGHIJKLMNOPQRSTUVW"},
      {"insert on row 23", vx::paint::insert_line, 23, "ABCDEFGHIJKLMNOPQRSTUVW "},
      {"insert on row 5", vx::paint::insert_line, 5, "ABCDE FGHIJKLMNOPQRSTUVW"},
      {"delete on row 0", vx::paint::delete_line, 0, "BCDEFGHIJKLMNOPQRSTUVWX "},
      {"delete on row 23", vx::paint::delete_line, 23, "ABCDEFGHIJKLMNOPQRSTUVW "},
      {"delete on row 5", vx::paint::delete_line, 5, "ABCDEGHIJKLMNOPQRSTUVWX "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    // The picker starts at the top left, not at the editor's cursor. Ending in column 5 puts it on
    // the cell coloured 4Eh.
    vxtest::walk(pc.host, 0, 0, c.row, 5).key(keys::kEnter);
    pc.run([&] {
      letter_rows(c.row);
      // Position 85 is row 1, column 5. If fields moved with the text, an insert on row 0 would
      // make it 165.
      editor_state.edit_screen.header.time_pos = 85;
      // Row 9 differs from each picked row, so the check of cursor_row shows that the picker did
      // not move the editor's cursor.
      vxtest::place_cursor(9, 9);
      c.operation();
    });
    EXPECT_TRUE(pc.host.script_done());
    EXPECT_EQ(editor_state.screen_changed, 1);
    std::string letters;
    for (int r = 0; r < 24; ++r) letters += static_cast<char>(cell(r, 0) & 0xFF);
    EXPECT_EQ(letters, c.letters);
    // The new blank row takes the attribute of the picked cell.
    const int blank = static_cast<int>(std::string(c.letters).find(' '));
    // For a delete the blank row is at the bottom, yet its colour comes from the picked cell of
    // the row that was removed. The colour must therefore be read before the rows move.
    for (int col = 0; col < 80; ++col) ASSERT_EQ(cell(blank, col), 0x4E20) << col;
    EXPECT_EQ(editor_state.edit_screen.header.time_pos, 85);  // the fields stay where they were
    EXPECT_EQ(editor_state.cursor_row, 9);
  }
}

TEST(LineOperations, PickerMarksTheRowAndEscChangesNothing) {
  vxtest::EditorPc pc;
  std::string help, marked_text;
  uint8_t marked = 0, unmarked = 0, corner_row = 0;
  // Two steps down pass over row 1, so its attribute also shows that a row loses the mark when the
  // picker moves on.
  pc.host.key(keys::kDown).key(keys::kDown).checkpoint([&] {
    help = pc.host.text(24, 0, 68);
    marked = pc.host.attr_at(2, 40);
    marked_text = pc.host.text(2, 0, 2);
    unmarked = pc.host.attr_at(1, 40);
    // Column 75 is the last digit of the corner's row number, which counts from 1, so row 2 shows
    // as 3.
    corner_row = pc.host.char_at(24, 75);
  });
  vxtest::item_key(pc.host, keys::kEsc);
  pc.run([&] {
    letter_rows(7);
    vx::paint::delete_line();
  });
  // The text has 50 characters and 18 blanks fill the line up to column 68, where the corner
  // begins.
  EXPECT_EQ(help, vxtest::cp437_line("<Esc=Cancel> <Enter=Select> Delete line at cursor.") + std::string(18, ' '));
  EXPECT_EQ(marked, 0xF0);  // the bar colour, blinking
  EXPECT_EQ(marked_text, "C ");
  EXPECT_EQ(unmarked, 0x07);
  EXPECT_EQ(corner_row, '3');
  EXPECT_EQ(editor_state.screen_changed, 0);
  for (int r = 0; r < 24; ++r) {
    EXPECT_EQ(cell(r, 0), 0x0700 | ('A' + r));
    EXPECT_EQ(pc.host.attr_at(r, 40), 0x07) << r;  // unmarked again
  }
}

TEST(LineOperations, PickerFollowsClicks) {
  vxtest::EditorPc pc;
  // The first click falls on the blank part of the help line and must do nothing. The second moves
  // the picker to row 12, column 30, and the third confirms.
  pc.host.click(24, 60).wait_ticks(1).click(12, 30).wait_ticks(1).click(24, 15);  // <Enter=Select>
  pc.run([&] {
    letter_rows(12);
    // Differs from the 4Eh cell that letter_rows puts at column 5, so the new row's 30h can only
    // come from the clicked column.
    editor_state.edit_screen.cells[12 * 80 + 30] = 0x3020;
    vx::paint::insert_line();
  });
  EXPECT_EQ(cell(12, 0), 0x3020);
  EXPECT_EQ(cell(13, 0), 0x0700 | 'M');
}

TEST(EditorColours, TextColourChangesNoCell) {
  vxtest::EditorPc pc;
  std::string help;
  pc.host.checkpoint([&] { help = pc.host.text(24, 0, 20); });
  pc.host.key(keys::kRight).key(keys::kEnter);
  pc.run([&] {
    vxtest::paint(0, 0, "AB");
    vx::paint::text_colour_change();
  });
  EXPECT_EQ(help, " Select a text color");
  EXPECT_EQ(vx::paint::text_colour, 0x0F);
  // The new colour applies to later typing; "A" keeps the 07h it was painted with.
  EXPECT_EQ(cell(0, 0), 0x0741);
  EXPECT_EQ(editor_state.screen_changed, 0);
}

TEST(EditorColours, BackgroundRecoloursTheMarginsOfEachRow) {
  for (bool chosen : {true, false}) {
    SCOPED_TRACE(chosen ? "chosen" : "cancelled");
    vxtest::EditorPc pc;
    pc.host.key(keys::kRight).key(chosen ? keys::kEnter : keys::kEsc);  // 07h -> 0Fh
    pc.run([&] {
      // Columns 0-1 and 8-79 are margins, while the blanks at 4-5 lie between two words and must
      // keep their colour.
      vxtest::paint(3, 0, "  AB  CD");
      editor_state.edit_screen.cells[5 * 80 + 10] = 0x0700;  // 00h is not a blank
      vx::paint::background_colour_change();
    });
    // With Esc each expected margin stays at 07h, so the same checks serve both rounds.
    const uint16_t margin = chosen ? 0x0F20 : 0x0720;
    EXPECT_EQ(vx::paint::background_colour, chosen ? 0x0F : 0x07);
    for (int col : {0, 1, 8, 40, 79}) EXPECT_EQ(cell(3, col), margin) << col;
    EXPECT_EQ(cell(3, 4), 0x0720);
    EXPECT_EQ(cell(3, 5), 0x0720);
    EXPECT_EQ(cell(3, 2), 0x0741);
    EXPECT_EQ(cell(3, 7), 0x0744);
    for (int col : {0, 79}) EXPECT_EQ(cell(10, col), margin) << "a blank row";
    // The 00h cell is content: the blanks beside it are margins.
    EXPECT_EQ(cell(5, 10), 0x0700);
    EXPECT_EQ(cell(5, 9), margin);
    EXPECT_EQ(cell(5, 11), margin);
    EXPECT_EQ(editor_state.screen_changed, chosen ? 1 : 0) << "recoloured margins are a change to save";
    // The test does not redraw anything itself, so the tool must have updated the screen too.
    EXPECT_EQ(pc.host.cell(3 * 80 + 40), margin);  // shown
  }
}

TEST(LiveFields, PlacingAndRemoving) {
  const struct {
    const char* name;
    void (*toggle)();
    bool date;
  } cases[] = {
      {"F9: the date", vx::paint::date_field_toggle, true},
      {"F10: the time", vx::paint::time_field_toggle, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    std::string help, preview;
    uint8_t preview_attr = 0;
    // Far more steps than the line has columns, to run into the limit. A placeholder is 8
    // characters wide, so 72 is the last column where it fits.
    for (int i = 0; i < 100; ++i) pc.host.key(keys::kRight);
    pc.host.key(keys::kDown).checkpoint([&] {
      help = pc.host.text(24, 0, 68);
      preview = pc.host.text(1, 72, 8);
      preview_attr = pc.host.attr_at(1, 72);
    });
    pc.host.key(keys::kEnter);
    int16_t placed_pos = 0, placed_attr = 0;
    pc.run([&] {
      // The field takes the current text colour, so an unusual one makes it recognisable in the
      // preview and the header.
      vx::paint::text_colour = 0x2A;
      c.toggle();
      const vx::ScreenHeader& h = editor_state.edit_screen.header;
      // Copied between the two calls, because the second toggle clears the position and the
      // attribute again.
      placed_pos = c.date ? h.date_pos : h.time_pos;
      placed_attr = static_cast<int16_t>(c.date ? h.date_attr : h.time_attr);
      c.toggle();  // removes it at once, without a key
    });
    const char* placeholder = c.date ? "MM/DD/YY" : "HH:MM pm";
    EXPECT_EQ(help, std::string("<Esc=Cancel> <Enter=Select> Insert ") + (c.date ? "date" : "time") +
                        " at cursor postion" + std::string(11, ' '));
    EXPECT_EQ(preview, placeholder);
    EXPECT_EQ(preview_attr, 0x2A);
    EXPECT_EQ(placed_pos, 80 + 72);  // the column stops at 72
    EXPECT_EQ(placed_attr, 0x2A);
    const vx::ScreenHeader& h = editor_state.edit_screen.header;
    EXPECT_EQ(c.date ? h.date_pos : h.time_pos, -1);
    EXPECT_EQ(c.date ? h.date_attr : h.time_attr, 7);
    EXPECT_EQ(c.date ? h.time_pos : h.date_pos, -1);  // the other field untouched
    EXPECT_EQ(editor_state.screen_changed, 1) << "a placed or removed field is a change to save";
    // The single Enter went to the first toggle, and no key was left over or missing for the
    // second.
    EXPECT_TRUE(pc.host.script_done());
  }
}

TEST(LiveFields, ColoursClicksAndEscInThePlacement) {
  vxtest::EditorPc pc;
  // F8: yellow on blue (1Eh) from 07h: three columns right, one row up.
  pc.host.key(keys::kF8).key(keys::kRight).key(keys::kRight).key(keys::kRight).key(keys::kUp);
  vxtest::item_key(pc.host, keys::kEnter);
  pc.host.click(5, 78).wait_ticks(1).key(keys::kEnter);  // a column beyond 72 is 72
  // Esc: no field.
  vxtest::item_key(pc.host, keys::kEsc);
  pc.run([&] {
    // The time must come first: its keys are at the front of the script, and the Esc at the end is
    // meant for the date.
    vx::paint::time_field_toggle();
    vx::paint::date_field_toggle();
  });
  EXPECT_EQ(editor_state.edit_screen.header.time_pos, 5 * 80 + 72);
  EXPECT_EQ(editor_state.edit_screen.header.time_attr, 0x1E);
  EXPECT_EQ(editor_state.edit_screen.header.date_pos, -1);
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 5, 72, "HH:MM pm"));
  EXPECT_EQ(pc.host.attr_at(5, 72), 0x1E);
  // A field lives in the header and is drawn over the picture, so all 24 * 80 cells must still be
  // blank.
  for (int i = 0; i < 1920; ++i) {
    ASSERT_EQ(editor_state.edit_screen.cells[i], 0x0720) << i;  // under the field too
  }
}

}  // namespace
