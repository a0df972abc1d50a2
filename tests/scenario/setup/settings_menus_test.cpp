// The settings menus: number fields with their widths and ranges, on/off
// switches, the two-column Colors menu with its colour chart button and its
// Exit that closes three menus, the printer code boxes.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "guard/settings.h"
#include "support/guard_fixture.h"
#include "support/menu_choice.h"
#include "setup/menu.h"
#include "setup/printer_codes.h"
#include "toolkit/screen.h"

namespace {

using pc::keys::kDown;
using pc::keys::kEsc;
using pc::keys::kF5;
using pc::keys::kRight;
using pc::keys::kUp;

uint8_t scheme(vx::ColourEntry e) {
  return static_cast<uint8_t>(vx::settings_state.record.colors.entry[e]);
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

struct MenuRun {
  vxtest::GuardPc g;
  std::vector<uint16_t> before;

  vx::MenuChoice run(const vx::MenuSpec& menu, std::function<void()> prepare = {}) {
    return g.host.run([&] {
      vx::settings_state.record = vx::builtin_settings();
      vx::settings_state.settings_changed = 0;
      if (prepare) prepare();
      g.start_guard();
      for (int i = 0; i < 2000; ++i) vx::put_cell(i, static_cast<uint8_t>('a' + i % 26), 0x1E);
      before.resize(2000);
      for (int i = 0; i < 2000; ++i) before[i] = g.host.cell(i);
      return vx::run_menu(menu, 0);
    });
  }
  std::vector<uint16_t> screen() const {
    std::vector<uint16_t> cells(2000);
    for (int i = 0; i < 2000; ++i) cells[i] = g.host.cell(i);
    return cells;
  }
  std::string help() const { return trimmed(g.host.row_text(24)); }
  // Cells [col, col + width) of row in the input colour, and none beside.
  bool field_at(int row, int col, int width) const {
    const uint8_t q = scheme(vx::colour_input);
    for (int c = col; c < col + width; ++c) {
      if (g.host.attr_at(row, c) != q) return false;
    }
    return g.host.attr_at(row, col - 1) != q && g.host.attr_at(row, col + width) != q;
  }
};

// Enter (by hot letter) on a number entry opens a field as wide as the
// maximum's digits ending where the value is shown; out-of-range or
// non-numeric entries leave the value and settings_changed alone.
TEST(SettingsMenus, NumberFields) {
  struct Case {
    const char* name;
    const vx::MenuSpec* menu;
    const char* hot;
    uint16_t* field;
    int row, col, width;  // the input field
    const char* typed;
    uint16_t before, after;
    const char* shown;  // the value's cells after the edit
  } cases[] = {
      {"off time 4 refused", &vx::settings_menu, "f", &vx::settings_state.record.off_time, 14, 49,
       4, "4", 10, 10, "  10"},
      {"off time 5", &vx::settings_menu, "f", &vx::settings_state.record.off_time, 14, 49, 4, "5",
       10, 5, "   5"},
      {"siren 0", &vx::settings_menu, "s", &vx::settings_state.record.siren_time, 15, 49, 4, "0",
       20, 0, "   0"},
      {"siren 1801 refused", &vx::settings_menu, "S", &vx::settings_state.record.siren_time, 15, 49,
       4, "1801", 20, 20, "  20"},
      {"on time 1800", &vx::settings_menu, "o", &vx::settings_state.record.on_time, 13, 49, 4,
       "1800", 10, 1800, "1800"},
      {"on time abc refused", &vx::settings_menu, "o", &vx::settings_state.record.on_time, 13, 49,
       4, "abc", 10, 10, "  10"},
      {"dissolve 80", &vx::settings_menu, "d", &vx::settings_state.record.dissolve_factor, 12, 51,
       2, "80", 12, 80, "80"},
      {"dissolve 0 refused", &vx::settings_menu, "d", &vx::settings_state.record.dissolve_factor,
       12, 51, 2, "0", 12, 12, "12"},
      {"port 4 refused", &vx::printer_menu, "p", &vx::settings_state.record.printer_port, 8, 48, 1,
       "4", 1, 1, "LPT1"},
      {"port 2", &vx::printer_menu, "p", &vx::settings_state.record.printer_port, 8, 48, 1, "2", 1,
       2, "LPT2"},
      {"lines 19 refused", &vx::printer_menu, "a", &vx::settings_state.record.lines_per_page, 9, 46,
       3, "19", 66, 66, " 66"},
      {"lines 133 refused", &vx::printer_menu, "a", &vx::settings_state.record.lines_per_page, 9,
       46, 3, "133", 66, 66, " 66"},
      {"lines 20", &vx::printer_menu, "a", &vx::settings_state.record.lines_per_page, 9, 46, 3,
       "20", 66, 20, " 20"},
      {"lines 132", &vx::printer_menu, "A", &vx::settings_state.record.lines_per_page, 9, 46, 3,
       "132", 66, 132, "132"},
      {"form feed 255", &vx::printer_menu, "f", &vx::settings_state.record.form_feed_code, 12, 46,
       3, "255", 12, 255, "255"},
      {"line feed 256 refused", &vx::printer_menu, "l", &vx::settings_state.record.line_feed_code,
       10, 46, 3, "256", 10, 10, " 10"},
      {"colour A 0 refused", &vx::colours_menu, "a", &vx::settings_state.record.colors.entry[0], 6,
       33, 3, "0", 0x1B, 0x1B, " 27"},
      {"colour A 255", &vx::colours_menu, "a", &vx::settings_state.record.colors.entry[0], 6, 33, 3,
       "255", 0x1B, 255, "255"},
      {"colour P 15", &vx::colours_menu, "p", &vx::settings_state.record.colors.entry[15], 10, 61,
       2, "15", 0x0E, 15, "15"},
      {"colour P 16 refused", &vx::colours_menu, "p", &vx::settings_state.record.colors.entry[15],
       10, 61, 2, "16", 0x0E, 0x0E, "14"},
      {"colour P 0", &vx::colours_menu, "p", &vx::settings_state.record.colors.entry[15], 10, 61, 2,
       "0", 0x0E, 0, " 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun m;
    bool field_ok = false;
    std::string shown;
    int16_t changed = -1;
    m.g.host.type(c.hot).checkpoint([&] { field_ok = m.field_at(c.row, c.col, c.width); });
    m.g.host.type(c.typed).type("\r").checkpoint([&] {
      const int n = static_cast<int>(std::strlen(c.shown));
      shown = m.g.host.text(c.row, c.col + c.width - n, n);
      changed = vx::settings_state.settings_changed;
    });
    m.g.host.key(kEsc);
    EXPECT_EQ(m.run(*c.menu), vxtest::cancelled);
    EXPECT_TRUE(field_ok);
    EXPECT_EQ(*c.field, c.after) << "before " << c.before;
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(changed, c.after != c.before ? 1 : 0);
  }
}

// Esc in a number field leaves the value as it was.
TEST(SettingsMenus, EscInNumberField) {
  MenuRun m;
  m.g.host.type("o").type("99").key(kEsc).key(kEsc);
  EXPECT_EQ(m.run(vx::settings_menu), vxtest::cancelled);
  EXPECT_EQ(vx::settings_state.record.on_time, 10);
  EXPECT_EQ(vx::settings_state.settings_changed, 0);
}

TEST(SettingsMenus, OnOffToggles) {
  struct Case {
    const vx::MenuSpec* menu;
    const char* keys;
    uint16_t* field;
    uint16_t start;
    int row, col;
    const char* shown;
    uint16_t after;
  } cases[] = {
      {&vx::settings_menu, "p", &vx::settings_state.record.password_log, 1, 16, 50, "Off", 0},
      {&vx::settings_menu, "pp", &vx::settings_state.record.password_log, 1, 16, 50, " On", 1},
      {&vx::settings_menu, "L", &vx::settings_state.record.leave_messages, 1, 17, 50, "Off", 0},
      {&vx::settings_menu, "b", &vx::settings_state.record.beep_on_errors, 0, 18, 50, " On", 1},
      {&vx::settings_menu, "b", &vx::settings_state.record.beep_on_errors, 7, 18, 50, " On", 1},
      {&vx::passwords_menu, "c", &vx::settings_state.record.case_sensitive, 0, 17, 48, " On", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRun m;
    std::string shown;
    m.g.host.type(c.keys).checkpoint([&] { shown = m.g.host.text(c.row, c.col, 3); });
    m.g.host.key(kEsc);
    EXPECT_EQ(m.run(*c.menu, [&] { *c.field = c.start; }), vxtest::cancelled);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(*c.field, c.after);
    EXPECT_EQ(vx::settings_state.settings_changed, 1);
  }
}

// The values as first drawn: a number ends in the next-to-last cell of
// its entry, 0 is "0".
TEST(SettingsMenus, ValuesAsDrawn) {
  MenuRun m;
  std::vector<std::string> rows;
  m.g.host.checkpoint([&] {
    for (int r = 12; r <= 18; ++r) rows.push_back(m.g.host.text(r, 30, 24));
  });
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(vx::settings_menu, [] { vx::settings_state.record.siren_time = 0; }),
            vxtest::cancelled);
  const std::vector<std::string> expected = {
      "  Dissolve factor    12 ", "  Screen On time     10 ", "  Screen Off time    10 ",
      "  Siren timer         0 ", "  Password/LOG       On ", "  Leave messages     On ",
      "  Beep on errors     On "};
  EXPECT_EQ(rows, expected);
}

// ---- Colors

std::string colour_help(int index) { return vx::colours_menu.items[index].help; }

// Right and Down step in list order: K to L, V to Exit, Exit to A; Up
// from A goes to Exit.
TEST(ColoursMenu, TwoColumnOrder) {
  struct Step {
    const char* hot;
    uint16_t key;
    int index;
  } steps[] = {
      {"k", kRight, 11}, {"k", kDown, 11}, {"v", kDown, 22},
      {"x", kDown, 0},   {"a", kUp, 22},   {"f", kRight, 6},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << s.hot << " then " << s.key);
    MenuRun m;
    std::string help;
    // The hot letter of a colour entry opens its field: Esc closes it.
    m.g.host.type(s.hot);
    if (std::string(s.hot) != "x") m.g.host.key(kEsc);
    m.g.host.key(s.key).checkpoint([&] { help = m.help(); });
    m.g.host.key(kEsc);
    const vx::MenuChoice r = m.run(vx::colours_menu);
    if (std::string(s.hot) == "x") {
      // X chose Exit at once (mode 4): the keys after it never arrived.
      EXPECT_EQ(r, vxtest::close_all);
      continue;
    }
    EXPECT_EQ(r, vxtest::cancelled);
    EXPECT_EQ(help, colour_help(s.index));
  }
}

TEST(ColoursMenu, FrameTitleAndButton) {
  MenuRun m;
  bool checked = false;
  m.g.host.checkpoint([&] {
    checked = true;
    const pc::HeadlessHost& h = m.g.host;
    EXPECT_EQ(h.char_at(4, 16), 0xDA);
    EXPECT_EQ(h.char_at(4, 64), 0xBF);
    EXPECT_EQ(h.char_at(19, 16), 0xC0);
    EXPECT_EQ(h.char_at(18, 64), 0xB3);
    EXPECT_EQ(h.char_at(19, 64), 0xD9);
    EXPECT_EQ(h.text(4, 36, 8), " Colors ");
    EXPECT_EQ(h.attr_at(4, 37), scheme(vx::colour_title));
    EXPECT_EQ(h.text(18, 18, 18), "< F5=Color Chart >");
    EXPECT_EQ(h.attr_at(18, 19), scheme(vx::colour_menu_box));
    EXPECT_EQ(h.text(18, 39, 25), " X Exit                  ");
    EXPECT_EQ(h.text(6, 33, 3), " 27");
    EXPECT_EQ(h.text(10, 61, 2), "14");
  });
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(vx::colours_menu), vxtest::cancelled);
  EXPECT_TRUE(checked);
}

// F5 (or a click on its button) opens the colour chart on the entry's
// attribute; the attribute chosen is stored when it lies in the entry's
// range. On Exit F5 only flashes the button.
TEST(ColoursMenu, ColourChartButton) {
  struct Case {
    const char* name;
    const char* hot;  // selects the entry (Esc closes its field)
    bool click_button;
    std::vector<uint16_t> moves;  // in the chart
    int entry;
    int start;
    uint16_t after;
    int16_t changed;
  } cases[] = {
      {"C one column right", "c", false, {kRight}, 2, 0x5F, 0x5F + 8, 1},
      {"C by a click on the button", "c", true, {}, 2, 0x5F, 0x5F, 1},
      {"P one column right: 22 refused", "p", false, {kRight}, 15, 0x0E, 0x0E, 0},
      {"P one row down: 15", "p", false, {kDown}, 15, 0x0E, 15, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun m;
    int start_value = -1;
    std::string shown;
    m.g.host.type(c.hot).key(kEsc);
    if (c.click_button) {
      m.g.host.click(18, 22).wait_ticks(1);
    } else {
      m.g.host.key(kF5);
    }
    // The button flashes for 4 ticks before the chart opens.
    m.g.host.wait_ticks(5).checkpoint([&] { start_value = std::stoi(m.g.host.text(7, 24, 3)); });
    for (uint16_t k : c.moves) m.g.host.key(k);
    // The chart's Select button flashes before the chart closes.
    m.g.host.key(pc::keys::kEnter).wait_ticks(5).checkpoint([&] {
      const auto& item = vx::colours_menu.items[c.entry];
      const int end = item.at % 80 + static_cast<int>(std::strlen(item.text)) - 2;
      shown = m.g.host.text(item.at / 80, end - 3, 3);
    });
    m.g.host.key(kEsc);
    EXPECT_EQ(m.run(vx::colours_menu), vxtest::cancelled);
    EXPECT_EQ(start_value, c.start);
    EXPECT_EQ(vx::settings_state.record.colors.entry[c.entry], c.after);
    EXPECT_EQ(vx::settings_state.settings_changed, c.changed);
    char expect[8];
    std::snprintf(expect, sizeof expect, "%3u", static_cast<unsigned>(c.after));
    EXPECT_EQ(shown, expect);
  }
}

TEST(ColoursMenu, F5OnExitOnlyFlashes) {
  MenuRun m;
  uint8_t during = 0;
  int changed_cells = -1;
  std::vector<uint16_t> menu_screen;
  m.g.host.key(kUp).checkpoint([&] { menu_screen = m.screen(); });
  m.g.host.key(kF5).checkpoint([&] {
    during = m.g.host.attr_at(18, 20);
    const std::vector<uint16_t> now = m.screen();
    changed_cells = 0;
    for (int i = 0; i < 2000; ++i) {
      const bool button = i / 80 == 18 && i % 80 >= 18 && i % 80 < 36;
      if (!button && now[i] != menu_screen[i]) ++changed_cells;
    }
  });
  m.g.host.wait_ticks(6).checkpoint([&] {
    const std::vector<uint16_t> now = m.screen();
    for (int i = 0; i < 2000; ++i) {
      const bool button = i / 80 == 18 && i % 80 >= 18 && i % 80 < 36;
      if (!button) {
        EXPECT_EQ(now[i], menu_screen[i]) << i;
      }
    }
    // Drawn again in the menu text colour.
    EXPECT_EQ(m.g.host.attr_at(18, 20), scheme(vx::colour_menu_text));
    EXPECT_EQ(m.g.host.text(18, 18, 18), "< F5=Color Chart >");
  });
  m.g.host.key(kEsc);
  EXPECT_EQ(m.run(vx::colours_menu), vxtest::cancelled);
  EXPECT_EQ(during, scheme(vx::colour_menu_bar)) << "the button flashes";
  EXPECT_EQ(changed_cells, 0) << "no colour chart";
  EXPECT_EQ(vx::settings_state.settings_changed, 0);
  const vx::SettingsRecord& builtin = vx::builtin_settings();
  EXPECT_EQ(std::memcmp(&vx::settings_state.record, &builtin, sizeof builtin), 0);
}

// Exit of the Colors menu closes it, the Settings menu and the main menu;
// Esc goes back to the Settings menu only.
TEST(ColoursMenu, ExitClosesThreeMenus) {
  struct Case {
    const char* keys;
    vx::MenuChoice result;
  } cases[] = {{"tcx", vxtest::close_all}, {"tcX", vxtest::close_all},
               {"tc\x1b\x1b\x1b", vxtest::cancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    MenuRun m;
    m.g.host.type(c.keys);
    EXPECT_EQ(m.run(vx::main_menu), c.result);
    std::vector<uint16_t> after = m.screen();
    for (int i = 0; i < 18 * 80; ++i) ASSERT_EQ(after[i], m.before[i]) << i;
  }
}

// Exit's text has two `~` marks, so its visible cells end one column
// before its text length would say: a click on the right frame beside it
// chooses nothing.
TEST(ColoursMenu, ClicksOnExitStopAtItsVisibleCells) {
  struct Case {
    int col;
    vx::MenuChoice result;
  } cases[] = {{39, vxtest::close_all}, {63, vxtest::close_all}, {64, vxtest::cancelled}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.col);
    MenuRun m;
    m.g.host.click(18, c.col).wait_ticks(1).click(10, 40, 2);
    EXPECT_EQ(m.run(vx::colours_menu), c.result);
    const std::vector<uint16_t> after = m.screen();
    for (int i = 0; i < 1920; ++i) ASSERT_EQ(after[i], m.before[i]) << i;
  }
}

// A colour change takes effect at once for the toolkit's colours.
TEST(ColoursMenu, ChangeReachesToolkitColours) {
  MenuRun m;
  m.g.host.type("r").type("71\r").key(kEsc);
  EXPECT_EQ(m.run(vx::colours_menu), vxtest::cancelled);
  EXPECT_EQ(vx::settings_state.record.colors.entry[vx::colour_title], 71);
  EXPECT_EQ(vx::profile_state.colours.title, 71);
}

// ---- Printer codes

struct CodesCase {
  const char* name;
  const char* hot;    // i or r
  const char* typed;  // then Enter
  bool invalid;       // the message shows and the field stays (Esc then)
};

TEST(PrinterCodeBoxes, EditAndValidate) {
  CodesCase cases[] = {
      {"init 27 64", "i", "27 64", false},
      {"reset 27 , 64", "r", "27 , 64", false},
      {"init blank", "i", " ", false},
      {"init 27,64", "i", "27,64", true},
      {"reset 27 300", "r", "27 300", true},
  };
  for (const CodesCase& c : cases) {
    SCOPED_TRACE(c.name);
    MenuRun m;
    const bool init = c.hot[0] == 'i';
    char* field = init ? vx::settings_state.record.printer_init_codes
                       : vx::settings_state.record.printer_reset_codes;
    std::string title, prompt, message, field_after_message, reopened;
    m.g.host.type(c.hot).checkpoint([&] {
      title = m.g.host.text(18, init ? 28 : 31, init ? 24 : 19);
      prompt = m.help();
    });
    m.g.host.type(c.typed).type("\r");
    if (c.invalid) {
      // After the 2-tick beep the message shows for 54 ticks.
      m.g.host.wait_ticks(4).checkpoint([&] { message = m.g.host.row_text(12); });
      m.g.host.wait_ticks(60).checkpoint([&] { field_after_message = m.g.host.text(19, 10, 60); });
      m.g.host.key(kEsc);
    }
    // Reopen the box to see what it starts with, then leave it.
    m.g.host.type(c.hot).checkpoint([&] { reopened = m.g.host.text(19, 10, 60); }).key(kEsc);
    m.g.host.key(kEsc);
    EXPECT_EQ(m.run(vx::printer_menu, [&] { std::memset(field, ' ', 60); field[60] = 0; }),
              vxtest::cancelled);
    EXPECT_EQ(title, init ? "Printer Initialize Codes" : "Printer Reset Codes");
    EXPECT_EQ(prompt, "Enter decimal printer codes (0-255). Spaces between codes. Esc=Cancel");
    const std::string typed = std::string(c.typed) + std::string(60 - std::strlen(c.typed), ' ');
    if (c.invalid) {
      EXPECT_NE(message.find("Printer Codes are invalid!"), std::string::npos) << message;
      EXPECT_EQ(field_after_message, typed);
      EXPECT_EQ(std::string(field, 60), std::string(60, ' '));
      EXPECT_EQ(reopened, std::string(60, ' '));
      EXPECT_EQ(vx::settings_state.settings_changed, 0);
    } else {
      EXPECT_EQ(std::string(field, 60), typed);
      EXPECT_EQ(reopened, typed);
      EXPECT_EQ(vx::settings_state.settings_changed, 1);
    }
    EXPECT_EQ(field[60], 0);
  }
}

}  // namespace
