// The editor's menu bar: its pull-downs with frames, separators and
// shadows, hot letters, Left/Right between pull-downs, Esc, clicks on and
// outside the menus, and the screen put back when they close.
#include <gtest/gtest.h>

#include <string>

#include "editor/menu_bar.h"
#include "editor/picture.h"
#include "editor/state.h"
#include "editor/tools.h"
#include "pc/keymap.h"
#include "support/editor_fixture.h"
#include "support/menu_choice.h"
#include "support/screen_picture.h"
#include "support/toolkit_fixture.h"

namespace {

namespace keys = pc::keys;

// After the keys so far: wait for the flashes and boxes, then look.
void look(vxtest::EditorPc& pc, std::function<void()> at) { pc.host.wait_ticks(10).checkpoint(std::move(at)); }

TEST(MenuBar, FileOpensWithNewSelectedInItsFrame) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool frame = false;
  std::string help;
  uint8_t new_attr = 0, open_attr = 0, hot = 0;
  bool shadow = true;
  pc.host.checkpoint([] {  // a picture in 1Fh, so the shadow shows
    for (auto& cell : vx::paint::editor_state.edit_screen.cells) cell = 0x1F2E;
    vx::paint::show_picture();
  });
  pc.host.key(keys::kEsc).type("F");
  look(pc, [&] {
    frame = vxtest::screen_shows(pc.host, 1, 0, R"(
┌────────────┐
│  New       │
│  Open      │
├────────────┤
│  Save      │
│  save As   │
├────────────┤
│  Exit      │
└────────────┘)");
    help = pc.host.text(24, 0, 20);
    new_attr = pc.host.attr_at(2, 1);
    open_attr = pc.host.attr_at(3, 1);
    hot = pc.host.attr_at(2, 3);
    for (int r = 2; r <= 9; ++r) shadow = shadow && pc.host.attr_at(r, 14) == 0x07;
    for (int c = 1; c <= 14; ++c) shadow = shadow && pc.host.attr_at(10, c) == 0x07;
    shadow = shadow && pc.host.attr_at(1, 14) == 0x1F && pc.host.attr_at(11, 5) == 0x1F;
  });
  pc.run_loop();
  EXPECT_TRUE(frame);
  EXPECT_EQ(help, " Clear screen buffer");
  EXPECT_EQ(new_attr, 0x5F);
  EXPECT_EQ(open_attr, 0x70);
  EXPECT_EQ(hot, 0x5E);  // the hot letter over the selection's background
  EXPECT_TRUE(shadow);
}

TEST(MenuBar, LeftAndRightMoveBetweenPullDowns) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    const char* shown;  // an entry of the pull-down that must be open
    int bar_column;     // the bar entry drawn selected
  };
  const Case cases[] = {
      {"Right from File opens Draw", {keys::kRight}, "Smart Box", 6},
      {"Left from File opens Options", {keys::kLeft}, "Background color", 12},
      {"Right from Options wraps to File", {keys::kLeft, keys::kRight}, "save As", 0},
      {"Down and Up stay in File", {keys::kDown, keys::kDown, keys::kUp}, "Exit", 0},
  };
  for (const Case& c : cases) {
    vxtest::EditorPc pc;
    pc.make_screens_file();
    bool shown = false;
    uint8_t bar_attr = 0;
    pc.host.key(keys::kEsc).type("f");
    for (uint16_t k : c.keys) pc.host.key(k);
    look(pc, [&] {
      shown = vxtest::shows_text(pc.host, c.shown);
      bar_attr = pc.host.attr_at(0, c.bar_column + 2);
    });
    pc.run_loop();
    EXPECT_TRUE(shown) << c.name;
    EXPECT_EQ(bar_attr, 0x5F) << c.name;
  }
}

TEST(MenuBar, EscClosesThePullDownThenTheBarAndTheScreenComesBack) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  std::string before, with_bar, after;
  bool pull_down_gone = false;
  uint8_t file_attr = 0;
  pc.host.type("Hello").key(keys::kDown).type("World");
  look(pc, [&] { before = vxtest::screen_copy(pc.host); });
  pc.host.key(keys::kEsc).type("f").key(keys::kEsc);
  look(pc, [&] {
    pull_down_gone = !vxtest::shows_text(pc.host, "save As");
    file_attr = pc.host.attr_at(0, 2);
    with_bar = pc.host.text(0, 0, 20);
  });
  pc.host.key(keys::kEsc);
  look(pc, [&] { after = vxtest::screen_copy(pc.host); });
  pc.run_loop();
  EXPECT_TRUE(pull_down_gone);
  EXPECT_EQ(file_attr, 0x5F);
  EXPECT_EQ(with_bar, " File  Draw  Options");
  EXPECT_EQ(vxtest::first_difference(before, after), -1);
}

TEST(MenuBar, ClicksOnAndOutsideTheMenus) {
  // A click on Options while Draw is open opens Options; a click on the
  // picture while only the bar is open closes the bar.
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool options = false, draw_gone = false, closed = false;
  pc.host.key(keys::kEsc).click(0, 8);
  look(pc, [&] {});
  pc.host.click(0, 14);
  look(pc, [&] {
    options = vxtest::shows_text(pc.host, "Text Color");
    draw_gone = !vxtest::shows_text(pc.host, "Smart Line");
  });
  pc.host.key(keys::kEsc).click(12, 40);
  look(pc, [&] { closed = !vxtest::shows_text(pc.host, "Options") && vxtest::shows_text(pc.host, "<Esc=Menu>"); });
  pc.run_loop();
  EXPECT_TRUE(options);
  EXPECT_TRUE(draw_gone);
  EXPECT_TRUE(closed);
  EXPECT_EQ(vx::paint::editor_state.cursor_row, 0);  // the click that closed the bar moved nothing
}

TEST(MenuBar, AClickOnAnEntryChoosesIt) {
  // New from a click, with a change to ask about.
  vxtest::EditorPc pc;
  pc.make_screens_file();
  bool asked = false;
  pc.host.type("q").key(keys::kEsc).click(0, 2);
  look(pc, [&] {});
  pc.host.click(2, 5);
  look(pc, [&] { asked = vxtest::shows_text(pc.host, "Display screen has been changed!"); });
  pc.host.type("n");
  pc.run_loop();
  EXPECT_TRUE(asked);
  EXPECT_EQ(vx::paint::editor_state.edit_screen.cells[0], 0x0720);
}

TEST(MenuBar, DeferredEntriesAreLeftForTheEditLoopWithTheMenusClosed) {
  vxtest::EditorPc pc;
  pc.make_screens_file();
  vx::MenuChoice result;
  bool menus_gone = false;
  pc.host.type("d").type("o");
  pc.run([&] {
    vx::paint::show_picture();
    result = vx::run_menu(vx::paint::menu_bar, 0);
    menus_gone = !vxtest::shows_text(pc.host, "Smart Box") && !vxtest::shows_text(pc.host, "Options");
  });
  EXPECT_EQ(result, vxtest::close_all);
  EXPECT_EQ(vx::menu_engine_state.deferred_action, &vx::paint::smart_box);
  EXPECT_TRUE(menus_gone);
}

}  // namespace
