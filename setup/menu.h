// The setup console's menus: the tables run by the menu engine
// (toolkit/menu_engine.h), the look they share, and the handlers that
// belong to the menus themselves.
//
// Every menu of the console is a framed box (MenuKind::box) in the
// colours of the settings record; a chosen value entry marks the settings
// as changed, and the toolkit draws with the record's colours from then on.
#pragma once

#include <cstdint>

#include "toolkit/boxes.h"
#include "toolkit/menu_engine.h"

namespace vx {

// How every menu of the console looks and answers.
extern const MenuLook console_menu_look;

// The menus of the setup console.
extern const MenuSpec main_menu;
extern const MenuSpec settings_menu;
extern const MenuSpec printer_menu;
extern const MenuSpec colours_menu;
extern const MenuSpec passwords_menu;

struct MenuState {
  // Set by the main menu's Exit.
  bool quit_requested = false;
};
extern MenuState menu_state;

void quit_setup();
void no_action();

// Handlers of the printer menu: edit the initialize and reset code texts.
void edit_init_codes();
void edit_reset_codes();
extern const BoxSpec init_codes_box;
extern const BoxSpec reset_codes_box;

// Nothing requested (start-up state).
void reset_menu_state();

}  // namespace vx
