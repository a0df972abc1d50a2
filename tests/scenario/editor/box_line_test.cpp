// The smart box and the smart line: corners in every order, joins with what
// the picture holds, line directions, erasing, the live preview, the
// instruction line, colours inside the tools, and shapes at the picture's
// last row and column.
#include <string>

#include "editor/state.h"
#include "editor/tools.h"
#include "support/editor_fixture.h"
#include "support/editor_picture.h"
#include "support/screen_picture.h"

namespace {

namespace keys = pc::keys;
using vx::paint::editor_state;

// A position in the picture, both numbers from 0. Cells lie 80 to a row, so the tests find one at
// row * 80 + column; {2, 10} is index 170.
struct Cell {
  int row, column;
};

// A tool run from `a` (the editor cursor) to `b`: Enter, the arrows,
// `before_end` (keys or a checkpoint), Enter.
template <class Before>
void drag(vxtest::EditorPc& pc, Cell a, Cell b, Before before_end) {
  // This only queues input. Nothing is read until pc.run calls the tool, so a test builds its
  // whole script first, and the keys must stand in the order the tool will ask for them.
  vxtest::item_key(pc.host, keys::kEnter);
  vxtest::walk(pc.host, a.row, a.column, b.row, b.column);
  // before_end runs now, while the script is being queued, and not during the tool. To look at the
  // live preview it has to queue a checkpoint, which then falls between the last arrow and the
  // closing Enter.
  before_end(pc.host);
  pc.host.key(keys::kEnter);
}

// The plain run: an empty before_end puts the closing Enter straight after the arrows.
void drag(vxtest::EditorPc& pc, Cell a, Cell b) {
  drag(pc, a, b, [](pc::HeadlessHost&) {});
}

// The tool run from a (the editor cursor there) to b on an empty picture.
void draw_shape(vxtest::EditorPc& pc, void (*tool)(), Cell a, Cell b) {
  drag(pc, a, b);
  pc.run([&] {
    // The cursor has to stand on a before the tool starts, because the queued arrows are counted
    // from there.
    vxtest::place_cursor(a.row, a.column);
    tool();
  });
}

// The four cases name the two diagonals of one rectangle in both directions. Each must give rows 2
// to 4 and columns 10 to 14, whichever corner came first.
TEST(SmartBox, EveryCornerOrderGivesTheSameBox) {
  // The line break after the opening bracket is not a row of the picture: the first row, ┌───┐, is
  // expected at row 2 itself.
  const char* box = R"(
┌───┐
│   │
└───┘)";
  const struct {
    const char* name;
    Cell a, b;
  } cases[] = {
      {"top-left first", {2, 10}, {4, 14}},
      {"bottom-right first", {4, 14}, {2, 10}},
      {"top-right first", {2, 14}, {4, 10}},
      {"bottom-left first", {4, 10}, {2, 14}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    draw_shape(pc, vx::paint::smart_box, c.a, c.b);
    EXPECT_EQ(editor_state.screen_changed, 1);
    EXPECT_EQ(editor_state.cursor_row, c.a.row);  // the editor's cursor stays
    EXPECT_EQ(editor_state.cursor_column, c.a.column);
    EXPECT_TRUE(pc.host.script_done());
    EXPECT_TRUE(vxtest::screen_shows(pc.host, 2, 10, box));
    // A cell holds the attribute in its high byte and the character in its low byte: 07h is the
    // colour, DAh is ┌. The picture is checked apart from the screen, since a shape could be shown
    // without being stored.
    EXPECT_EQ(editor_state.edit_screen.cells[2 * 80 + 10], 0x07DA);
    EXPECT_EQ(editor_state.edit_screen.cells[4 * 80 + 14], 0x07D9);
    EXPECT_EQ(editor_state.edit_screen.cells[5 * 80 + 10], 0x0720);  // nothing below
  }
}

TEST(SmartBox, TheLargeBoxAndTheOneCellBox) {
  vxtest::EditorPc pc;
  drag(pc, {2, 10}, {6, 30});
  // Two Enters with no arrows between them put both corners on one cell. The result is still a box
  // of two rows and two columns, (10, 40) to (11, 41), because the far side moves one cell on.
  vxtest::item_key(pc.host, keys::kEnter).key(keys::kEnter);  // both corners on (10, 40)
  // Both boxes come from one script: the first call uses up the keys of the drag, and the second
  // call gets the two Enters that follow.
  const int rc = pc.run([&] {
    vxtest::place_cursor(2, 10);
    vx::paint::smart_box();
    vxtest::place_cursor(10, 40);
    vx::paint::smart_box();
  });
  EXPECT_EQ(rc, 0) << pc.host.stop_reason();
  auto cell = [](int r, int c) { return editor_state.edit_screen.cells[r * 80 + c] & 0xFF; };
  EXPECT_EQ(cell(2, 10), 0xDA);
  EXPECT_EQ(cell(2, 30), 0xBF);
  EXPECT_EQ(cell(6, 10), 0xC0);
  EXPECT_EQ(cell(6, 30), 0xD9);
  // Two checks in one: the top character goes in the high byte and the bottom one in the low byte,
  // so C4C4h means ─ on both row 2 and row 6. The corners at columns 10 and 30 are left out of the
  // loop.
  for (int c = 11; c < 30; ++c) EXPECT_EQ(cell(2, c) << 8 | cell(6, c), 0xC4C4) << c;
  for (int r = 3; r <= 5; ++r) EXPECT_EQ(cell(r, 10) << 8 | cell(r, 30), 0xB3B3) << r;
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 10, 40, "┌┐\n└┘"));
}

// The pictures are one row and one column larger than the box, so they also show that the cells
// beside it and below it keep what they held.
TEST(SmartBox, JoinsWithLinesAndBoxesInThePicture) {
  const struct {
    const char* name;
    const char* before;
    // How often F1 is pressed before the start is set: 0 keeps the single line, 1 changes to the
    // double line.
    int type_presses;
    const char* after;
  } cases[] = {
      {"left side across a single line", R"(
     
─────
     
     )", 0, R"(
┌──┐ 
┼──┼─
└──┘ 
     )"},
      {"top-left corner on a single vertical line", R"(
│    
│    
│    
     )", 0, R"(
├──┐ 
│  │ 
├──┘ 
     )"},
      {"double over single", R"(
┌──┐ 
│  │ 
└──┘ 
     )", 1, R"(
╔══╗ 
║  ║ 
╚══╝ 
     )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    for (int i = 0; i < c.type_presses; ++i) vxtest::item_key(pc.host, keys::kF1);
    drag(pc, {3, 20}, {5, 23});
    pc.run([&] {
      // The old picture must be there before the tool runs, because each frame character is chosen
      // from what its cell already holds: ─ under a single vertical side becomes ┼.
      vxtest::paint(3, 20, c.before);
      vxtest::place_cursor(3, 20);
      vx::paint::smart_box();
    });
    EXPECT_TRUE(vxtest::screen_shows(pc.host, 3, 20, c.after));
  }
}

TEST(SmartBox, PreviewShowsTheJoinsAndInstructionLine) {
  vxtest::EditorPc pc;
  std::string start_line, end_line;
  bool preview = false;
  // Queued ahead of the drag, so it reads the instruction line before the first Enter, while the
  // tool still asks for the start.
  pc.host.checkpoint([&] { start_line = pc.host.text(24, 0, 68); });
  drag(pc, {3, 20}, {5, 24}, [&](pc::HeadlessHost& h) {
    h.checkpoint([&] {
      end_line = pc.host.text(24, 0, 68);
      // The screen has ┼ at (3, 22) while the stored cell is still 07B3h, the painted │. The joins
      // are worked out for display and do not reach the picture before the closing Enter.
      preview = vxtest::screen_shows(pc.host, 3, 20, "┌─┼─┐\n│ │ │\n└─┼─┘") &&
                editor_state.edit_screen.cells[3 * 80 + 22] == 0x07B3;  // the picture is untouched
    });
    // Esc comes before the Enter that drag adds at the end, so the tool is cancelled and that
    // Enter does not finish the box.
    h.key(keys::kEsc);
  });
  pc.run([&] {
    vxtest::paint(3, 22, "│\n│\n│");
    vxtest::place_cursor(3, 20);
    vx::paint::smart_box();
    EXPECT_EQ(editor_state.screen_changed, 0);
  });
  EXPECT_EQ(start_line,
            vxtest::cp437_line("<Esc=Cancel> <F1=Type>:┌─┐ <F2=Fill>:on  <Enter=Select>:Start of box"));
  // Column 41 is where <Enter=Select> begins: 13 columns for Esc, 14 for F1 and 14 for F2. "End of
  // box" is two letters shorter than "Start of box", so two blanks must cover the old text.
  EXPECT_EQ(end_line.substr(41), "<Enter=Select>:End of box  ");
  EXPECT_TRUE(preview);
  // Esc leaves the picture as it was.
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 3, 20, "  │  \n  │  \n  │  "));
}

TEST(SmartBox, FillRecoloursTheInsideAndKeepsIt) {
  for (bool fill : {true, false}) {
    SCOPED_TRACE(fill ? "fill on" : "fill off");
    vxtest::EditorPc pc;
    // Fill is on when the tool starts, so one F2 turns it off. The key is queued before the drag
    // to act before the box is begun.
    if (!fill) pc.host.key(keys::kF2);
    drag(pc, {3, 20}, {5, 24});
    pc.run([&] {
      vx::paint::text_colour = 0x1E;
      // The inside is painted in 07h, different from the text colour 1Eh, so that a recoloured
      // cell can be told from one left alone.
      vxtest::paint(4, 21, "A B", 0x07);
      vxtest::place_cursor(3, 20);
      vx::paint::smart_box();
    });
    EXPECT_TRUE(vxtest::screen_shows(pc.host, 3, 20, "┌───┐\n│A B│\n└───┘"));
    // Only the attribute may change: the low byte stays 41h, the letter A, with fill on or off.
    EXPECT_EQ(editor_state.edit_screen.cells[4 * 80 + 21], fill ? 0x1E41 : 0x0741);
    // The blank between the letters is recoloured too, so fill covers the whole inside and not
    // just visible characters.
    EXPECT_EQ(editor_state.edit_screen.cells[4 * 80 + 22] >> 8, fill ? 0x1E : 0x07);
    EXPECT_EQ(editor_state.edit_screen.cells[4 * 80 + 20] >> 8, 0x1E);  // the frame in the text colour
  }
}

TEST(SmartBox, EraseTypePreviewsF9hAndWritesBlanks) {
  vxtest::EditorPc pc;
  bool preview = false;
  for (int i = 0; i < 4; ++i) vxtest::item_key(pc.host, keys::kF1);  // type 4, "del"
  std::string label;
  // The type label starts at column 23, after 13 columns of <Esc=Cancel> and a blank and the 10 of
  // <F1=Type>: with its colon.
  pc.host.checkpoint([&] { label = pc.host.text(24, 23, 3); });
  drag(pc, {3, 20}, {5, 23}, [&](pc::HeadlessHost& h) {
    // The dots stand only where the frame would be; the letters inside stay readable in the
    // preview.
    h.checkpoint([&] { preview = vxtest::screen_shows(pc.host, 3, 20, "∙∙∙∙\n∙AB∙\n∙∙∙∙"); });
  });
  pc.run([&] {
    vxtest::paint(3, 20, "╔══╗\n║AB║\n╚══╝");
    vx::paint::text_colour = 0x4F;
    vxtest::place_cursor(3, 20);
    vx::paint::smart_box();
  });
  EXPECT_EQ(label, "del");
  EXPECT_TRUE(preview);
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 3, 20, "    \n AB \n    "));
  // Erased frame cells become blanks in the current text colour, 4Fh, and do not keep the
  // attribute they had.
  EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 20], 0x4F20);
}

TEST(SmartBox, TextColourChosenInsideTheTool) {
  vxtest::EditorPc pc;
  // This Enter closes the colour chart. The start of the box is set by the next one, the first key
  // of the drag.
  pc.host.key(keys::kF8).key(keys::kRight).key(keys::kEnter);  // 07h -> 0Fh
  drag(pc, {3, 20}, {4, 22});
  pc.run([&] {
    vxtest::place_cursor(3, 20);
    vx::paint::smart_box();
  });
  EXPECT_EQ(vx::paint::text_colour, 0x0F);
  EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 20], 0x0FDA);
}

// The first call moves to its end corner by a click and finishes with Enter; the second is
// cancelled by a click on the status line. The first box must survive the second call.
TEST(SmartBox, ClicksMoveTheCursorOrPressItems) {
  vxtest::EditorPc pc;
  vxtest::item_key(pc.host, keys::kEnter).click(7, 30).wait_ticks(1);
  vxtest::item_key(pc.host, keys::kEnter);
  vxtest::item_key(pc.host, keys::kEnter).click(9, 40).wait_ticks(1).click(24, 3);  // <Esc=Cancel>
  pc.run([&] {
    vxtest::place_cursor(5, 25);
    vx::paint::smart_box();
    vx::paint::smart_box();
  });
  EXPECT_EQ(editor_state.edit_screen.cells[5 * 80 + 25] & 0xFF, 0xDA);
  EXPECT_EQ(editor_state.edit_screen.cells[7 * 80 + 30] & 0xFF, 0xD9);
  EXPECT_EQ(editor_state.edit_screen.cells[9 * 80 + 40] & 0xFF, 0x20);  // cancelled
  EXPECT_TRUE(pc.host.script_done());
}

// Boxes and lines at the last row and column: what would fall on row 24 or
// past column 79 is left out, in the preview and in the picture.
TEST(SmartBox, ShapesAtRow23AndColumn79AreClipped) {
  const struct {
    const char* name;
    void (*tool)();
    Cell a, b;
    const char* shows;  // from a
  } cases[] = {
      {"box on row 23", vx::paint::smart_box, {23, 10}, {23, 13}, "┌──┐"},
      {"box in column 79", vx::paint::smart_box, {20, 79}, {22, 79}, "┌\n│\n└"},
      {"box from the last cell", vx::paint::smart_box, {23, 79}, {23, 79}, "┌"},
      {"line along row 23", vx::paint::smart_line, {23, 70}, {23, 79}, "──────────"},
      {"line down column 79", vx::paint::smart_line, {21, 79}, {23, 79}, "│\n│\n│"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    std::string status_before, status_in_preview, column_0;
    // Taken after the first Enter, because that key changes the instruction from start to end.
    // Read any earlier, the text would differ from the preview's even if no shape had touched row
    // 24.
    vxtest::item_key(pc.host, keys::kEnter).checkpoint([&] { status_before = pc.host.text(24, 0, 68); });
    vxtest::walk(pc.host, c.a.row, c.a.column, c.b.row, c.b.column);
    pc.host.checkpoint([&] {
      status_in_preview = pc.host.text(24, 0, 68);
      // Column 80 of a row has the same index as column 0 of the next: 22 * 80 + 80 is 23 * 80. An
      // unclipped right side would therefore show up here.
      for (int r = 19; r < 24; ++r) column_0 += static_cast<char>(pc.host.char_at(r, 0));
    });
    pc.host.key(keys::kEnter);
    pc.run([&] {
      vxtest::place_cursor(c.a.row, c.a.column);
      c.tool();
    });
    EXPECT_TRUE(pc.host.script_done());
    EXPECT_TRUE(vxtest::screen_shows(pc.host, c.a.row, c.a.column, c.shows));
    // Nothing went onto the status line or wrapped into column 0.
    EXPECT_EQ(status_in_preview, status_before);
    EXPECT_EQ(column_0, "     ");
    for (int r = 19; r < 24; ++r) EXPECT_EQ(editor_state.edit_screen.cells[r * 80], 0x0720) << r;
    // Row 24 would begin at index 1920, just past the picture's 24 rows, so the header kept with
    // the cells is checked for its starting values as well.
    EXPECT_EQ(editor_state.edit_screen.header.time_pos, -1);
    EXPECT_EQ(editor_state.edit_screen.header.date_attr, 7);
  }
}

// The line is horizontal only if the row distance is smaller than the column distance. It stays on
// the start's row or column and ignores the end's other coordinate: (5, 10) to (7, 14) has
// distances 2 and 4, and gives five cells on row 5.
TEST(SmartLine, DirectionAndPlace) {
  const struct {
    const char* name;
    Cell a, b;
    // The line's top or left end, which is not a when it is drawn upwards or leftwards.
    Cell at;
    const char* shows;
    int cells;  // drawn in all
  } cases[] = {
      {"row distance below column distance: horizontal", {5, 10}, {7, 14}, {5, 10}, "─────", 5},
      {"a tie is vertical", {5, 10}, {8, 13}, {5, 10}, "│\n│\n│\n│", 4},
      {"drawn leftwards", {5, 14}, {6, 10}, {5, 10}, "─────", 5},
      {"drawn upwards", {8, 10}, {5, 11}, {5, 10}, "│\n│\n│\n│", 4},
      {"zero length is vertical", {5, 10}, {5, 10}, {5, 10}, "│", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    draw_shape(pc, vx::paint::smart_line, c.a, c.b);
    EXPECT_EQ(editor_state.screen_changed, 1);
    EXPECT_TRUE(vxtest::screen_shows(pc.host, c.at.row, c.at.column, c.shows));
    int drawn = 0;
    // Counting every cell that is not a blank in 07h finds stray characters that the comparison at
    // one place would miss.
    for (uint16_t cell : editor_state.edit_screen.cells) drawn += cell != 0x0720;
    EXPECT_EQ(drawn, c.cells);
  }
}

// At its ends the line joins only towards its own side, ├ and ┤, and in the middle it crosses with
// ┼. A double line across single ones needs the mixed characters, such as ╞ and ╪.
TEST(SmartLine, JoinsAtStartMiddleAndEnd) {
  const struct {
    const char* name;
    int type_presses;
    Cell a, b;
    const char* before;
    const char* after;
  } cases[] = {
      {"single across single", 0, {5, 10}, {5, 14}, "│ │ │\n│ │ │\n│ │ │", "│ │ │\n├─┼─┤\n│ │ │"},
      {"single down across single", 0, {4, 12}, {6, 12}, "─────\n─────\n─────",
       "──┬──\n──┼──\n──┴──"},
      {"double across single", 1, {5, 10}, {5, 14}, "│ │ │\n│ │ │\n│ │ │", "│ │ │\n╞═╪═╡\n│ │ │"},
      {"double down across double", 1, {4, 12}, {6, 12}, "═════\n═════\n═════",
       "══╦══\n══╬══\n══╩══"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vxtest::EditorPc pc;
    for (int i = 0; i < c.type_presses; ++i) vxtest::item_key(pc.host, keys::kF1);
    drag(pc, c.a, c.b);
    pc.run([&] {
      // Painted from (4, 10) in every case, so a line on row 5 or in column 12 runs through the
      // middle of the three rows or five columns.
      vxtest::paint(4, 10, c.before);
      vxtest::place_cursor(c.a.row, c.a.column);
      vx::paint::smart_line();
    });
    EXPECT_TRUE(vxtest::screen_shows(pc.host, 4, 10, c.after));
  }
}

TEST(SmartLine, ZeroLengthJoinsItsOwnStartButPreviewsOverTheOldCell) {
  vxtest::EditorPc pc;
  uint8_t preview = 0;
  // Start and end are two pieces put on the same cell. The preview takes both from the unchanged
  // picture, while the final drawing lets the second piece see the first.
  drag(pc, {5, 10}, {5, 10}, [&](pc::HeadlessHost& h) {
    h.checkpoint([&] { preview = pc.host.char_at(5, 10); });
  });
  pc.run([&] {
    vxtest::paint(5, 10, "─");
    vxtest::place_cursor(5, 10);
    vx::paint::smart_line();
  });
  // Over C4h the vertical start is C2h and the end over the old C4h is C1h;
  // in the picture the end meets the start's C2h and gives C5h.
  EXPECT_EQ(preview, 0xC1);
  EXPECT_EQ(pc.host.char_at(5, 10), 0xC5);
}

TEST(SmartLine, EraseAndTypeLabels) {
  vxtest::EditorPc pc;
  std::string labels[3];
  bool preview = false;
  std::string select;
  pc.host.checkpoint([&] {
    labels[0] = pc.host.text(24, 13, 12);
    // Columns 25 to 54: the two blanks after the type label, then the 28 characters of the select
    // text.
    select = pc.host.text(24, 25, 30);
  });
  vxtest::item_key(pc.host, keys::kF1).checkpoint([&] { labels[1] = pc.host.text(24, 13, 12); });
  vxtest::item_key(pc.host, keys::kF1).checkpoint([&] { labels[2] = pc.host.text(24, 13, 12); });
  // By now F1 has been pressed twice, so this line is drawn with the third type, which erases.
  drag(pc, {5, 10}, {5, 13}, [&](pc::HeadlessHost& h) {
    h.checkpoint([&] { preview = vxtest::screen_shows(pc.host, 5, 10, "∙∙∙∙"); });
  });
  pc.run([&] {
    // A letter and three kinds of line character: erasing clears whatever lies on the path, not
    // only lines.
    vxtest::paint(5, 10, "═X─┼");
    vxtest::place_cursor(5, 10);
    vx::paint::smart_line();
  });
  EXPECT_EQ(labels[0], vxtest::cp437_line("<F1=Type>:─│"));
  EXPECT_EQ(labels[1], vxtest::cp437_line("<F1=Type>:═║"));
  EXPECT_EQ(labels[2], "<F1=Type>:**");
  EXPECT_EQ(select, "  <Enter=Select>:Start of line");
  EXPECT_TRUE(preview);
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 5, 10, "    "));
}

TEST(SmartLine, BackgroundColourInsideTheToolStaysAfterEsc) {
  vxtest::EditorPc pc;
  std::string line_after;
  pc.host.key(keys::kF7).key(keys::kRight);  // the chart: 07h -> 0Fh
  // Enter closes the colour chart and returns to the line tool, so the checkpoint can see whether
  // the instruction line was restored. The Esc queued next leaves the tool itself.
  vxtest::item_key(pc.host, keys::kEnter).checkpoint([&] { line_after = pc.host.text(24, 0, 12); });
  pc.host.key(keys::kEsc);
  pc.run([&] {
    // The text starts at column 2, which leaves columns 0 and 1 of row 3 as margin.
    vxtest::paint(3, 2, "AB");
    vx::paint::smart_line();
  });
  EXPECT_EQ(line_after, "<Esc=Cancel>");  // the instruction line is back
  EXPECT_EQ(vx::paint::background_colour, 0x0F);
  EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 0], 0x0F20);  // the margins took it
  // The letter keeps 07h: the new background colour reaches the margins and not the text.
  EXPECT_EQ(editor_state.edit_screen.cells[3 * 80 + 2], 0x0741);
  EXPECT_EQ(editor_state.screen_changed, 1);  // recoloured margins are a change to save
  EXPECT_TRUE(pc.host.script_done());
}

}  // namespace
