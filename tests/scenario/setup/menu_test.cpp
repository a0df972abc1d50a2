// The main menu: frame and separators, selection and wrapping, hot
// letters, the mouse, its Settings submenu.
#include "setup/menu.h"

#include <string>
#include <vector>

#include "guard/settings.h"
#include "support/guard_fixture.h"
#include "support/menu_choice.h"
#include "toolkit/screen.h"

namespace {

using pc::keys::kDown;
using pc::keys::kEnter;
using pc::keys::kEsc;
using pc::keys::kLeft;
using pc::keys::kRight;
using pc::keys::kUp;

uint8_t scheme(vx::ColourEntry e) {
  return static_cast<uint8_t>(vx::settings_state.record.colors.entry[e]);
}

// A screen that shows whether anything of it changed.
void fill_pattern() {
  for (int i = 0; i < 2000; ++i) vx::put_cell(i, static_cast<uint8_t>('a' + i % 26), 0x1E);
}

// Rows 0-23: the help line on row 24 keeps the last help text.
std::vector<uint16_t> screen(const pc::HeadlessHost& host) {
  std::vector<uint16_t> cells(1920);
  for (int i = 0; i < 1920; ++i) cells[i] = host.cell(i);
  return cells;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The main menu run on the guard's state; the screen before it opened.
struct MainMenuRun {
  vxtest::GuardPc g;
  std::vector<uint16_t> before;

  vx::MenuChoice run(const vx::MenuSpec& menu = vx::main_menu, int16_t selection = 0) {
    return g.host.run([&] {
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.settings_changed = 0;
      vx::menu_state.quit_requested = 0;
      g.start_guard();
      fill_pattern();
      before = screen(g.host);
      return vx::run_menu(menu, selection);
    });
  }
  std::string help() const { return trimmed(g.host.row_text(24)); }
  // The row of the main menu's entry in the bar colour (-1: none).
  int bar_row() const {
    int found = -1;
    for (int r = 6; r <= 16; ++r) {
      if (g.host.attr_at(r, 10) == scheme(vx::colour_menu_bar)) found = found == -1 ? r : -2;
    }
    return found;
  }
};

TEST(MainMenu, FrameSeparatorsAndShadow) {
  MainMenuRun m;
  bool checked = false;
  m.g.host.checkpoint([&] {
    checked = true;
    const pc::HeadlessHost& h = m.g.host;
    const uint8_t box = scheme(vx::colour_menu_box);
    struct Cell {
      int row, col;
      uint8_t ch;
    } frame[] = {
        {5, 9, 0xDA},  {5, 10, 0xC4},  {5, 29, 0xC4},  {5, 30, 0xBF},  {6, 9, 0xB3},
        {8, 30, 0xB3}, {9, 9, 0xC3},   {9, 20, 0xC4},  {9, 30, 0xB4},  {10, 9, 0xB3},
        {13, 30, 0xB3}, {14, 9, 0xC3}, {14, 30, 0xB4}, {15, 9, 0xB3},  {16, 30, 0xB3},
        {17, 9, 0xC0}, {17, 15, 0xC4}, {17, 30, 0xD9},
    };
    for (const Cell& c : frame) {
      EXPECT_EQ(h.char_at(c.row, c.col), c.ch) << c.row << "," << c.col;
      EXPECT_EQ(h.attr_at(c.row, c.col), box) << c.row << "," << c.col;
    }
    // The shadow keeps the characters under it.
    for (int r = 6; r <= 17; ++r) {
      EXPECT_EQ(h.attr_at(r, 31), 0x07) << r;
      EXPECT_EQ(h.cell(r * 80 + 31) & 0xFF, m.before[r * 80 + 31] & 0xFF) << r;
    }
    for (int c = 10; c <= 31; ++c) EXPECT_EQ(h.attr_at(18, c), 0x07) << c;
    EXPECT_EQ(h.cell(18 * 80 + 9), m.before[18 * 80 + 9]);
    EXPECT_EQ(h.cell(5 * 80 + 31), m.before[5 * 80 + 31]);
    EXPECT_EQ(h.text(6, 10, 20), "  Run Vigilox       ");
    EXPECT_EQ(h.text(11, 10, 20), "  Screen Editor     ");
    EXPECT_EQ(h.text(16, 10, 20), "  Exit              ");
    // Hot letters in the hot-key colour on the entry's background.
    EXPECT_EQ(h.attr_at(11, 19), vx::hot_key_attribute(scheme(vx::colour_menu_text)));
    EXPECT_EQ(h.attr_at(11, 18), scheme(vx::colour_menu_text));
    EXPECT_EQ(h.attr_at(6, 12) & 0x0F, scheme(vx::colour_hot_key) & 0x0F);
    EXPECT_EQ(h.attr_at(6, 12) & 0xF0, scheme(vx::colour_menu_bar) & 0xF0) << "selected entry";
    EXPECT_EQ(h.attr_at(24, 0), scheme(vx::colour_setup_help));
  });
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(), vxtest::cancelled);
  EXPECT_TRUE(checked);
  // Everything but the shadow row is back; the help line keeps its text.
  std::vector<uint16_t> after = screen(m.g.host);
  for (int i = 0; i < 18 * 80; ++i) ASSERT_EQ(after[i], m.before[i]) << i;
  for (int i = 19 * 80; i < 1920; ++i) ASSERT_EQ(after[i], m.before[i]) << i;
  EXPECT_EQ(m.help(), "Run Vigilox using the current settings");
  EXPECT_EQ(vx::menu_state.quit_requested, 0);
}

// Down through every entry and around, then Up, Right and Left: the bar and
// the help line follow in list order and wrap at both ends.
TEST(MainMenu, SelectionWrapsBothWays) {
  struct Step {
    uint16_t key;
    int row;
    const char* help;
  } steps[] = {
      {kDown, 7, "View messages left for you"},
      {kDown, 8, "View password violations LOG"},
      {kDown, 10, "Select a display screen to use"},
      {kDown, 11, "Run screen editor to creat/edit display screens"},
      {kDown, 12, "Change passwords"},
      {kDown, 13, "Change settings- screen colors, printer"},
      {kDown, 15, "Save current settings as the new default"},
      {kDown, 16, "Exit and return to DOS"},
      {kDown, 6, "Run Vigilox using the current settings"},
      {kUp, 16, "Exit and return to DOS"},
      {kRight, 6, "Run Vigilox using the current settings"},
      {kLeft, 16, "Exit and return to DOS"},
      {kUp, 15, "Save current settings as the new default"},
      {pc::keys::kHome, 15, "Save current settings as the new default"},
      {pc::keys::kF1, 15, "Save current settings as the new default"},
  };
  MainMenuRun m;
  int seen = 0;
  for (const Step& s : steps) {
    m.g.host.key(s.key).checkpoint([&m, &s, &seen] {
      SCOPED_TRACE(s.help);
      EXPECT_EQ(m.bar_row(), s.row);
      EXPECT_EQ(m.help(), s.help);
      ++seen;
    });
  }
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(), vxtest::cancelled);
  EXPECT_EQ(seen, static_cast<int>(std::size(steps)));
}

TEST(MainMenu, HotLettersEitherCase) {
  struct Case {
    const char* keys;
    vx::MenuChoice result;
    int16_t quit;
  } cases[] = {
      {"x", vxtest::chosen(8), 1},
      {"X", vxtest::chosen(8), 1},
      {"q\x1b", vxtest::cancelled, 0},   // no entry has it
      {"7\x1b", vxtest::cancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MainMenuRun m;
    m.g.host.type(c.keys);
    EXPECT_EQ(m.run(), c.result);
    EXPECT_EQ(vx::menu_state.quit_requested, c.quit);
  }
}

// t or T opens the Settings menu at once; leaving it with Esc or its Exit
// comes back with Settings selected.
TEST(MainMenu, SettingsOpensAndComesBack) {
  for (const char* keys : {"t\x1b", "Tx"}) {
    SCOPED_TRACE(keys);
    MainMenuRun m;
    bool open = false, back = false;
    m.g.host.type(std::string(1, keys[0])).checkpoint([&] {
      open = m.g.host.text(9, 32, 13) == "Screen Colors" &&
             trimmed(m.g.host.row_text(24)) ==
                 "Change screen colors for menus, dialogs, screen saver, etc";
    });
    m.g.host.type(std::string(1, keys[1])).checkpoint([&] {
      back = m.bar_row() == 13 && m.help() == "Change settings- screen colors, printer" &&
             m.g.host.text(9, 32, 13) != "Screen Colors";
    });
    m.g.host.key(kEsc);
    EXPECT_EQ(m.run(), vxtest::cancelled);
    EXPECT_TRUE(open);
    EXPECT_TRUE(back);
  }
}

// Left clicks on an entry's visible cells choose it (Exit here); clicks
// beside the text, on the frame or the help line do nothing; a right click
// anywhere is Esc.
TEST(MainMenu, Clicks) {
  struct Click {
    int row, col;
    uint16_t buttons;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    vx::MenuChoice result;
    int16_t quit;
  } cases[] = {
      {"first cell of Exit", {{16, 10, 1}}, vxtest::chosen(8), 1},
      {"last cell of Exit", {{16, 29, 1}}, vxtest::chosen(8), 1},
      {"frame right of Exit, then right click", {{16, 30, 1}, {16, 20, 2}}, vxtest::cancelled, 0},
      {"shadow, then right click", {{16, 31, 1}, {3, 3, 2}}, vxtest::cancelled, 0},
      {"left frame, then right click", {{16, 9, 1}, {16, 20, 2}}, vxtest::cancelled, 0},
      {"separator row, then right click", {{14, 15, 1}, {16, 20, 2}}, vxtest::cancelled, 0},
      {"help line, then right click", {{24, 5, 1}, {16, 20, 2}}, vxtest::cancelled, 0},
      {"right click on Exit", {{16, 12, 2}}, vxtest::cancelled, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MainMenuRun m;
    for (const Click& k : c.clicks) m.g.host.click(k.row, k.col, k.buttons).wait_ticks(1);
    EXPECT_EQ(m.run(), c.result);
    EXPECT_EQ(vx::menu_state.quit_requested, c.quit);
  }
}

// A click on an entry moves the bar there before the entry acts: Settings
// opens, and after Esc the bar is on Settings.
TEST(MainMenu, ClickOnSubmenuEntry) {
  MainMenuRun m;
  bool open = false, back = false;
  m.g.host.click(13, 25).wait_ticks(1).checkpoint([&] {
    open = m.g.host.text(10, 32, 16) == "Printer settings";
  });
  m.g.host.key(kEsc).checkpoint([&] { back = m.bar_row() == 13; });
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(), vxtest::cancelled);
  EXPECT_TRUE(open);
  EXPECT_TRUE(back);
}

}  // namespace
