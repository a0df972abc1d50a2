// The menu engine on menus of the test's own: what each mode does around
// its handler, nested menus closing one or all, the first selection, a bar
// with its pull-downs (Left and Right between them, clicks beside them),
// the look's rules, value entries, and the deferred handler run once every
// menu has closed.
#include "toolkit/menu_engine.h"

#include <string>
#include <vector>

#include "support/menu_choice.h"
#include "support/toolkit_fixture.h"

namespace {

using pc::keys::kDown;
using pc::keys::kEnter;
using pc::keys::kEsc;
using pc::keys::kLeft;
using pc::keys::kRight;
using pc::keys::kUp;
using vxtest::ProgramKind;

// The look's colours, each its own attribute so that a check can tell
// them apart.
uint16_t frame_colour = 0x1F, entry_colour = 0x1B, selected_colour = 0x4E, title_colour = 0x1A,
         input_colour = 0x70;
std::string help_shown;
int values_changed;

void show_help(const char* help) { help_shown = help; }
void count_change() { ++values_changed; }

const vx::MenuLook kBoxLook{
    {&frame_colour, &entry_colour, &selected_colour, &title_colour, &input_colour},
    show_help, count_change, nullptr, false, false};

void draw_bar_line() {
  for (int c = 0; c < 80; ++c) vx::put_cell(c, '=', static_cast<uint8_t>(entry_colour));
}
const vx::MenuLook kBarLook{
    {&frame_colour, &entry_colour, &selected_colour, &title_colour, &input_colour},
    show_help, nullptr, draw_bar_line, true, true};

// A menu run on a patterned screen; the screen before it opened (the
// look's help line writes nothing on the screen).
struct EngineRun {
  pc::HeadlessHost host;
  std::string before;

  vx::MenuChoice run(const vx::MenuSpec& menu, int16_t selection = 0, bool root = false) {
    return host.run([&] {
      vxtest::start(ProgramKind::Guard);
      help_shown.clear();
      values_changed = 0;
      vxtest::fill_pattern();
      before = vxtest::screen_copy(host);
      return root ? vx::run_root_menu(menu, selection) : vx::run_menu(menu, selection);
    });
  }
};

// ---- The modes, on a box of the test's own.

int probe_calls;
bool probe_saw_menu;
void probe() {
  ++probe_calls;
  probe_saw_menu = (vx::read_cell(3 * 80 + 6) & 0xFF) == 'P';
}

void no_action() {}

struct TestMenu {
  vx::MenuItem items[3];
  vx::MenuSpec table;
  explicit TestMenu(vx::MenuMode mode, vx::ItemKind kind = vx::kind_handler,
                    const vx::MenuSpec* sub = nullptr)
      : items{{245, " ~Probe   ", "probe", mode, kind, sub, probe, nullptr},
              {325, " ~Back    ", "back", vx::mode_close_after, vx::kind_handler, nullptr,
               no_action, nullptr},
              {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr}},
        table{vx::MenuKind::box, 245, 3, 10, nullptr, items, nullptr, &kBoxLook} {}
};

TEST(MenuEngine, ModesAroundTheHandler) {
  struct Case {
    vx::MenuMode mode;
    const char* keys;
    vx::MenuChoice result;
    int calls;
    bool menu_on_screen;
    bool deferred;
  } cases[] = {
      {vx::mode_stay, "p\x1b", vxtest::cancelled, 1, true, false},
      {vx::mode_stay, "ppb", vxtest::chosen(1), 2, true, false},
      {vx::mode_close_after, "p", vxtest::chosen(0), 1, true, false},
      {vx::mode_close_before, "p", vxtest::chosen(0), 1, false, false},
      {vx::mode_defer, "p", vxtest::close_all, 0, false, true},
      {vx::mode_close_all, "p", vxtest::close_all, 1, true, false},
      {static_cast<vx::MenuMode>(7), "pb", vxtest::chosen(1), 0, false,
       false},  // an unknown mode does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode) << " keys " << c.keys);
    probe_calls = 0;
    probe_saw_menu = false;
    vx::menu_engine_state.deferred_action = nullptr;
    TestMenu menu(c.mode);
    EngineRun m;
    m.host.type(c.keys);
    EXPECT_EQ(m.run(menu.table), c.result);
    EXPECT_EQ(probe_calls, c.calls);
    if (c.calls) {
      EXPECT_EQ(probe_saw_menu, c.menu_on_screen);
    }
    EXPECT_EQ(vx::menu_engine_state.deferred_action == probe, c.deferred);
    EXPECT_EQ(vxtest::screen_copy(m.host), m.before) << "the menu's area is restored";
  }
}

// close_all from a submenu closes its parent too; its other results go
// back to the parent with the same entry selected. A submenu opens on
// entry 0.
TEST(MenuEngine, NestedMenus) {
  struct Case {
    const char* name;
    vx::MenuMode child_mode;
    const char* keys;
    vx::MenuChoice result;
  } cases[] = {
      {"close all", vx::mode_close_all, "pp", vxtest::close_all},
      {"child Back, then parent Back", vx::mode_close_all, "pbb", vxtest::chosen(1)},
      {"child Esc, then parent Esc", vx::mode_stay, "p\x1b\x1b", vxtest::cancelled},
      {"child opens on entry 0: Enter", vx::mode_close_all, "p\r", vxtest::close_all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestMenu child(c.child_mode);
    child.items[0].at = child.items[0].at + 800;
    child.items[1].at = child.items[1].at + 800;
    child.table.origin = child.table.origin + 800;
    TestMenu parent(vx::mode_stay, vx::kind_submenu, &child.table);
    EngineRun m;
    m.host.type(c.keys);
    EXPECT_EQ(m.run(parent.table, 1), c.result);
    EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
  }
}

// A start index outside the list selects the first entry; kCloseAtOnce
// (-2) closes at once.
TEST(MenuEngine, StartIndex) {
  struct Case {
    int16_t start;
    vx::MenuChoice result;
  } cases[] = {{9, vxtest::chosen(0)},
               {-5, vxtest::chosen(0)},
               {-1, vxtest::chosen(0)},
               {-2, vxtest::close_all}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    probe_calls = 0;
    TestMenu menu(vx::mode_close_after);
    EngineRun m;
    m.host.key(kEnter);
    EXPECT_EQ(m.run(menu.table, c.start), c.result);
    EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
  }
}

// An entry of kind_none is chosen without effect: select_item goes on
// waiting, and the menu stays open on it.
TEST(MenuEngine, AnEntryOfNoKindLeavesTheMenuOpen) {
  probe_calls = 0;
  TestMenu menu(vx::mode_close_after, vx::kind_none);
  {
    EngineRun m;
    bool open = false;
    m.host.type("p").checkpoint([&] {
      open = m.host.text(3, 7, 5) == "robe " && m.host.attr_at(3, 7) == selected_colour;
    });
    m.host.type("b");
    EXPECT_EQ(m.run(menu.table), vxtest::chosen(1));
    EXPECT_TRUE(open);
  }
  {
    pc::HeadlessHost host;
    host.type("p").key(kEsc);
    const vx::MenuChoice r = host.run([&] {
      vxtest::start(ProgramKind::Guard);
      return vx::select_item(menu.table, 0);
    });
    EXPECT_EQ(r, vxtest::cancelled);
  }
  EXPECT_EQ(probe_calls, 0);
}

// ---- Value entries: an on/off switch and a number in a box.

uint16_t switch_field, number_field;
const vx::ValueSpec kSwitch{vx::value_on_off, &switch_field, 0, 1};
const vx::ValueSpec kNumber{vx::value_number, &number_field, 5, 180};
const vx::MenuItem kValueItems[] = {
    {245, " ~Switch      ", "switch", vx::mode_stay, vx::kind_value, nullptr, nullptr, &kSwitch},
    {325, " ~Number      ", "number", vx::mode_stay, vx::kind_value, nullptr, nullptr, &kNumber},
    {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
};
const vx::MenuSpec kValueMenu{vx::MenuKind::box, 245, 2, 13, " Values ", kValueItems, nullptr,
                              &kBoxLook};

TEST(MenuEngine, ValueEntriesChangeTheirFieldsAndTellTheLook) {
  switch_field = 0;
  number_field = 42;
  EngineRun m;
  std::string drawn, switched, field;
  bool field_colour = false;
  m.host.checkpoint([&] {
    drawn = m.host.text(3, 5, 13) + "|" + m.host.text(4, 5, 13) + "|" + m.host.text(2, 7, 8);
  });
  m.host.type("s").checkpoint([&] { switched = m.host.text(3, 14, 3); });
  m.host.type("n").checkpoint([&] {
    field = m.host.text(4, 14, 3);
    field_colour = m.host.attr_at(4, 14) == input_colour && m.host.attr_at(4, 16) == input_colour &&
                   m.host.attr_at(4, 13) != input_colour;
  });
  m.host.type("99\r").type("n").type("4\r").key(kEsc);
  EXPECT_EQ(m.run(kValueMenu), vxtest::cancelled);
  EXPECT_EQ(drawn, " Switch  Off | Number   42 | Values ");
  EXPECT_EQ(switched, " On");
  EXPECT_EQ(field, " 42");
  EXPECT_TRUE(field_colour);
  EXPECT_EQ(switch_field, 1);
  EXPECT_EQ(number_field, 99) << "4 is below the minimum";
  EXPECT_EQ(values_changed, 2);
  EXPECT_EQ(help_shown, "number");
}

// ---- A bar with two pull-downs.

int opened;
void open_first() { opened = 1; }
void open_second() { opened = 2; }

extern const vx::MenuSpec kFirstPull, kSecondPull;
const vx::MenuItem kBarItems[] = {
    {0, " ~One ", "bar one", vx::mode_stay, vx::kind_submenu, &kFirstPull, nullptr, nullptr},
    {5, " ~Two ", "bar two", vx::mode_stay, vx::kind_submenu, &kSecondPull, nullptr, nullptr},
    {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
};
const vx::MenuItem kFirstItems[] = {
    {161, " ~Alpha ", "alpha", vx::mode_close_all, vx::kind_handler, nullptr, open_first, nullptr},
    {321, " ~Beta  ", "beta", vx::mode_defer, vx::kind_handler, nullptr, open_second, nullptr},
    {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
};
const vx::MenuItem kSecondItems[] = {
    {166, " ~Gamma ", "gamma", vx::mode_close_all, vx::kind_handler, nullptr, open_second, nullptr},
    {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
};
const vx::MenuSpec kBar{vx::MenuKind::bar, 0, 0, 0, nullptr, kBarItems, nullptr, &kBarLook};
const vx::MenuSpec kFirstPull{vx::MenuKind::pull_down, 161, 0, 0, nullptr, kFirstItems, nullptr,
                              &kBarLook};
const vx::MenuSpec kSecondPull{vx::MenuKind::pull_down, 166, 0, 0, nullptr, kSecondItems,
                               nullptr, &kBarLook};

// A pull-down run on its own hands Left and Right back; Up and Down move
// in it, wrapping.
TEST(MenuEngine, PullDownLeavesWithLeftAndRight) {
  struct Case {
    std::vector<uint16_t> keys;
    vx::MenuChoice result;
  } cases[] = {
      {{kLeft}, vxtest::step_left},
      {{kDown, kRight}, vxtest::step_right},
      {{kUp, kEsc}, vxtest::cancelled},
  };
  for (const Case& c : cases) {
    EngineRun m;
    for (uint16_t k : c.keys) m.host.key(k);
    EXPECT_EQ(m.run(kFirstPull), c.result);
    EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
  }
}

TEST(MenuEngine, PullDownFrameAndBar) {
  EngineRun m;
  bool frame = false, bar = false, selected = false;
  int cursor = -1;
  m.host.key(kEnter).checkpoint([&] {
    // Frame from the entries: rows 2 and 4, a separator between them.
    frame = m.host.text(1, 0, 9) == "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF" &&
            m.host.text(2, 0, 9) == "\xB3 Alpha \xB3" &&
            m.host.text(3, 0, 9) == "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4" &&
            m.host.text(4, 0, 9) == "\xB3 Beta  \xB3" &&
            m.host.text(5, 0, 9) == "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9" &&
            m.host.attr_at(2, 9) == 0x07 && m.host.attr_at(6, 1) == 0x07;
    // The bar's line under its entries, the bar entry in the selected colour.
    bar = m.host.text(0, 0, 12) == " One  Two ==" && m.host.attr_at(0, 2) == selected_colour &&
          m.host.attr_at(0, 7) == entry_colour;
    selected = m.host.attr_at(2, 3) == selected_colour && m.host.attr_at(4, 3) == entry_colour;
    cursor = m.host.machine().view().cursor_row * 80 + m.host.machine().view().cursor_column;
  });
  m.host.key(kEsc).key(kEsc);
  EXPECT_EQ(m.run(kBar), vxtest::cancelled);
  EXPECT_TRUE(frame);
  EXPECT_TRUE(bar);
  EXPECT_TRUE(selected);
  EXPECT_EQ(cursor, 1920) << "the look parks the cursor";
  EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
}

// Left and Right in a pull-down open the neighbour's pull-down at once,
// wrapping; Esc in it goes back to the bar with that entry selected.
TEST(MenuEngine, BarOpensTheNeighboursPullDown) {
  struct Case {
    const char* name;
    std::vector<uint16_t> keys;
    const char* shown;  // row 2 of the pull-down open
    int bar_column;     // the bar entry selected after Esc
  } cases[] = {
      {"Right", {kRight}, "Gamma", 5},
      {"Left wraps", {kLeft}, "Gamma", 5},
      {"Right twice wraps", {kRight, kRight}, "Alpha", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineRun m;
    bool shown = false, bar = false;
    m.host.key(kEnter);
    for (uint16_t k : c.keys) m.host.key(k);
    m.host.checkpoint([&] { shown = m.host.text(2, 0, 80).find(c.shown) != std::string::npos; });
    m.host.key(kEsc).checkpoint([&] {
      bar = m.host.attr_at(0, c.bar_column + 2) == selected_colour &&
            m.host.text(2, 0, 80).find(c.shown) == std::string::npos;
    });
    m.host.key(kEsc);
    EXPECT_EQ(m.run(kBar), vxtest::cancelled);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(bar);
  }
}

// With a look that closes on it, a click beside a pull-down closes it: on
// another bar entry that entry's pull-down opens, elsewhere the bar waits;
// a click beside the bar closes it. A box whose look does not close on it
// ignores such a click.
TEST(MenuEngine, ClicksBesideTheEntries) {
  {
    EngineRun m;
    bool second = false, bar_waits = false;
    m.host.key(kEnter).click(0, 7).wait_ticks(1).checkpoint([&] {
      second = m.host.text(2, 5, 9) == "\xB3 Gamma \xB3" &&
               m.host.text(4, 0, 9) != "\xB3 Beta  \xB3";
    });
    m.host.click(12, 40).wait_ticks(1).checkpoint([&] {
      bar_waits = m.host.text(2, 5, 9) != "\xB3 Gamma \xB3" &&
                  m.host.text(0, 0, 12) == " One  Two ==" &&
                  m.host.attr_at(0, 7) == selected_colour;
    });
    m.host.click(12, 40);
    EXPECT_EQ(m.run(kBar), vxtest::clicked_out);
    EXPECT_TRUE(second);
    EXPECT_TRUE(bar_waits);
    EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
  }
  {
    TestMenu menu(vx::mode_close_after);
    EngineRun m;
    m.host.click(12, 40).wait_ticks(1).key(kEsc);
    EXPECT_EQ(m.run(menu.table), vxtest::cancelled);
  }
}

// run_root_menu calls a deferred handler once every menu has closed, after
// clearing it; run_menu leaves it where it is.
bool deferred_saw_menus, deferred_saw_itself;
void deferred_probe() {
  deferred_saw_menus = (vx::read_cell(2 * 80 + 2) & 0xFF) == 'A';
  deferred_saw_itself = vx::menu_engine_state.deferred_action != nullptr;
  opened = 3;
}

TEST(MenuEngine, RootMenuRunsTheDeferredHandlerOnceTheMenusAreClosed) {
  const vx::MenuItem items[] = {
      {161, " ~Alpha ", "alpha", vx::mode_defer, vx::kind_handler, nullptr, deferred_probe,
       nullptr},
      {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
  };
  const vx::MenuSpec pull{vx::MenuKind::pull_down, 161, 0, 0, nullptr, items, nullptr, &kBarLook};
  const vx::MenuItem bar_items[] = {
      {0, " ~One ", "bar one", vx::mode_stay, vx::kind_submenu, &pull, nullptr, nullptr},
      {-1, "", "", vx::mode_stay, vx::kind_none, nullptr, nullptr, nullptr},
  };
  const vx::MenuSpec bar{vx::MenuKind::bar, 0, 0, 0, nullptr, bar_items, nullptr, &kBarLook};
  for (bool root : {true, false}) {
    SCOPED_TRACE(root ? "run_root_menu" : "run_menu");
    opened = 0;
    deferred_saw_menus = deferred_saw_itself = true;
    EngineRun m;
    m.host.type("oa");
    EXPECT_EQ(m.run(bar, 0, root), vxtest::close_all);
    EXPECT_EQ(opened, root ? 3 : 0);
    if (root) {
      EXPECT_FALSE(deferred_saw_menus);
      EXPECT_FALSE(deferred_saw_itself);
      EXPECT_EQ(vx::menu_engine_state.deferred_action, nullptr);
    } else {
      EXPECT_EQ(vx::menu_engine_state.deferred_action, &deferred_probe);
    }
  }
}

// A mode_close_all entry runs with the menus shown; the bar closes with it.
TEST(MenuEngine, CloseAllFromAPullDownClosesTheBar) {
  opened = 0;
  EngineRun m;
  m.host.type("oa");
  EXPECT_EQ(m.run(kBar, 0, true), vxtest::close_all);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(vxtest::screen_copy(m.host), m.before);
}

}  // namespace
