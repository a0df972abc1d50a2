// The editor's menu bar over row 0 with its File, Draw and Options
// pull-downs. A chosen entry opens its pull-down or runs its handler while
// the menus are shown (mode_close_all) or leaves it in deferred_action for
// the edit loop to run once every menu is closed (mode_defer).
#pragma once

#include <cstdint>

#include "toolkit/menu_engine.h"
#include "toolkit/types.h"

namespace vx::paint {

struct PullItem;

struct PullMenu {
  int16_t kind;           // 0 the bar, 1 a pull-down
  CellOffset origin;      // the first entry's cell (bar: 0)
  const char* title;      // written at origin in the title colour; empty here
  const PullItem* items;
};

// One entry; a list ends with an entry whose `at` is -1.
struct PullItem {
  CellOffset at;            // the entry's first character
  const char* text;         // one `~` before its hot letter; one length per pull-down
  const char* help;         // shown on row 24 while selected
  int16_t mode;             // MenuMode: mode_defer or mode_close_all
  int16_t kind;             // MenuKind: kind_none, kind_submenu or kind_handler
  const PullMenu* submenu;  // kind_submenu
  void (*handler)();        // kind_handler
};

constexpr int16_t kMenuCancelled = -1;    // Esc or the right button
constexpr int16_t kMenuClickedOut = -2;   // a click outside the menu
constexpr int16_t kMenuActed = -3;        // an entry's action ran or was deferred

extern const PullMenu menu_bar;
extern const PullMenu file_menu;
extern const PullMenu draw_menu;
extern const PullMenu options_menu;

// Runs one menu level with entry `index` selected first: kMenuCancelled,
// kMenuClickedOut, kMenuActed, or from a pull-down Left (1075) or Right
// (1077). The screen under the menu is put back before it returns.
int16_t run_pull_menu(const PullMenu& menu, int16_t index);
// Waits for a choice in a drawn menu: the chosen entry's index, or -1, -2,
// 1075 or 1077 as above.
int16_t select_pull_item(const PullMenu& menu, int16_t index);
// Row 0 across: the bar's blank line and the current-screen note.
void draw_screen_note();

}  // namespace vx::paint
