// The main menu of the setup console.
#include "guard/passwords.h"
#include "setup/password_menus.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "setup/menu.h"
#include "setup/screen_select.h"
#include "setup/viewers.h"

namespace vx {

namespace {

// Every text is 20 cells wide; the gaps at rows 9 and 14 become the
// frame's separator lines.
const MenuItem main_items[] = {
    {at(6, 10), "  ~Run Vigilox       ", "Run Vigilox using the current settings", mode_close_after,
     kind_handler, nullptr, run_mode, nullptr},
    {at(7, 10), "  ~Messages          ", "View messages left for you", mode_close_after,
     kind_handler, nullptr, view_messages, nullptr},
    {at(8, 10), "  ~Violations        ", "View password violations LOG", mode_close_after,
     kind_handler, nullptr, view_violations, nullptr},
    {at(10, 10), "  ~Select screen     ", "Select a display screen to use", mode_stay, kind_handler,
     nullptr, select_screen, nullptr},
    {at(11, 10), "  Screen ~Editor     ", "Run screen editor to creat/edit display screens",
     mode_close_after, kind_handler, nullptr, launch_editor, nullptr},
    {at(12, 10), "  ~Change Passwords  ", "Change passwords", mode_stay, kind_handler, nullptr,
     passwords_gate, nullptr},
    {at(13, 10), "  Se~ttings          ", "Change settings- screen colors, printer", mode_stay,
     kind_submenu, &settings_menu, nullptr, nullptr},
    {at(15, 10), "  S~ave settings     ", "Save current settings as the new default",
     mode_close_after, kind_handler, nullptr, save_settings, nullptr},
    {at(16, 10), "  E~xit              ", "Exit and return to DOS", mode_close_after, kind_handler,
     nullptr, quit_setup, nullptr},
    {-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr},
};

}  // namespace

// The geometry repeats what the item table holds: the corner is the first item's position, 20 is
// the width of each item text, and 10 is the distance from row 6 to row 16. Moving, adding or
// widening an item means checking these too. No item count is given; the table closes with an
// entry at position -1 of kind_none. The table itself is local to this file and reached through
// this spec, which other files can name because setup/menu.h declares it extern; a const would
// otherwise stay local.
const MenuSpec main_menu{MenuKind::box, at(6, 10),  10,      20,
                         nullptr,       main_items, nullptr, &console_menu_look};  // 490

}  // namespace vx
