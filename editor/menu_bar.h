// The editor's menu bar over row 0 with its File, Draw and Options
// pull-downs, run by the menu engine (toolkit/menu_engine.h). A chosen
// entry opens its pull-down or runs its handler while the menus are shown
// (mode_close_all) or leaves it in deferred_action, to run once every menu
// is closed (mode_defer).
#pragma once

#include "toolkit/menu_engine.h"

namespace vx::paint {

// How the editor's menus look and answer: the bar colour with the
// selection in select_colour, the help on the status line, the cursor
// parked, a click beside a menu's entries closes it.
extern const MenuLook editor_menu_look;

extern const MenuSpec menu_bar;
extern const MenuSpec file_menu;
extern const MenuSpec draw_menu;
extern const MenuSpec options_menu;

// Row 0 across: the bar's blank line and the current-screen note.
void draw_screen_note();

}  // namespace vx::paint
