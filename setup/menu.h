// The setup console's menu engine: static menu tables run by run_menu.
#pragma once

#include <cstdint>

#include "toolkit/types.h"

namespace vx {

struct MenuSpec;
extern const MenuSpec main_menu;
extern const MenuSpec passwords_menu;

// 1 after the main menu's Exit.
extern int16_t quit_requested;
// A handler left by a deferred entry; setup_entry calls it once when the
// menus have closed with -2, then clears it.
extern void (*deferred_action)();

// The entry index, -1 (Esc) or -2 (every menu closes).
int16_t run_menu(const MenuSpec& menu, int16_t selection);

}  // namespace vx
