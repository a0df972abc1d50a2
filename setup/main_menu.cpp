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
    {490, "  ~Run Vigilox       ", "Run Vigilox using the current settings", mode_close_after,
     kind_handler, nullptr, run_mode, nullptr},
    {570, "  ~Messages          ", "View messages left for you", mode_close_after, kind_handler,
     nullptr, view_messages, nullptr},
    {650, "  ~Violations        ", "View password violations LOG", mode_close_after, kind_handler,
     nullptr, view_violations, nullptr},
    {810, "  ~Select screen     ", "Select a display screen to use", mode_stay, kind_handler,
     nullptr, select_screen, nullptr},
    {890, "  Screen ~Editor     ", "Run screen editor to creat/edit display screens",
     mode_close_after, kind_handler, nullptr, launch_editor, nullptr},
    {970, "  ~Change Passwords  ", "Change passwords", mode_stay, kind_handler, nullptr,
     passwords_gate, nullptr},
    {1050, "  Se~ttings          ", "Change settings- screen colors, printer", mode_stay,
     kind_submenu, &settings_menu, nullptr, nullptr},
    {1210, "  S~ave settings     ", "Save current settings as the new default", mode_close_after,
     kind_handler, nullptr, save_settings, nullptr},
    {1290, "  E~xit              ", "Exit and return to DOS", mode_close_after, kind_handler,
     nullptr, quit_setup, nullptr},
    {-1, "", "", mode_stay, kind_none, nullptr, nullptr, nullptr},
};

}  // namespace

const MenuSpec main_menu{MenuKind::box, 490, 10, 20, nullptr, main_items, nullptr,
                         &console_menu_look};

}  // namespace vx
