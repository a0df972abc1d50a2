// The picture with its field placeholders, the help line and the status
// corner.
#include "editor/picture.h"

#include "editor/state.h"
#include "support/editor_fixture.h"
#include "support/screen_picture.h"

namespace {

using vx::paint::editor_state;

TEST(EditorPicture, PlaceholdersShowOnTheScreenOnly) {
  vxtest::EditorPc pc;
  pc.run([&] {
    editor_state.edit_screen.cells[150] = 0x1741;
    editor_state.edit_screen.header.time_pos = 150;
    editor_state.edit_screen.header.time_attr = 0x1E;
    editor_state.edit_screen.header.date_pos = 1912;  // the last 8 cells of row 23
    editor_state.edit_screen.header.date_attr = 0x0A;
    vx::paint::show_picture();
  });
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 1, 70, "HH:MM pm"));
  EXPECT_EQ(pc.host.attr_at(1, 70), 0x1E);
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 23, 72, "MM/DD/YY"));
  EXPECT_EQ(pc.host.attr_at(23, 79), 0x0A);
  EXPECT_EQ(editor_state.edit_screen.cells[150], 0x1741);  // the cell beneath keeps its content
}

TEST(EditorPicture, StatusLineAndCorner) {
  vxtest::EditorPc pc;
  pc.run([&] {
    vx::screen_state.insert_mode = 1;
    vx::paint::text_colour = 0x4E;
    vx::paint::draw_status_line(1, 22, 8);
  });
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 24, 0,
                                   "<Esc=Menu> <F1=Key List> │ Vigilox Screen Editor 1.0"));
  EXPECT_TRUE(vxtest::screen_shows(pc.host, 24, 68, "│I│■│ 23:09 "));
  EXPECT_EQ(pc.host.attr_at(24, 0), 0x7E);  // '<' in the hot colour on the bar
  EXPECT_EQ(pc.host.attr_at(24, 1), 0x70);
  EXPECT_EQ(pc.host.attr_at(24, 67), 0x70);  // blanks up to the width
  EXPECT_EQ(pc.host.attr_at(24, 71), 0x4E);  // the sample of the text colour
}

}  // namespace
