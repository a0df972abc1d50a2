// The look of the console's menus and the handlers of the menus themselves.
#include "setup/menu.h"

#include "guard/settings.h"
#include "toolkit/screen.h"

namespace vx {

MenuState menu_state;

namespace {

void write_help(const char* help) {
  write_text(help, kBottomLine, pc::kColumns, 1, scheme_colour(colour_setup_help));
}

// Every change of a value goes through here: the record is marked changed
// and the toolkit draws with its colours from now on.
void value_changed() {
  settings_state.settings_changed = true;
  apply_settings_colours();
}

}  // namespace

const MenuLook console_menu_look{
    {&settings_state.record.colors.entry[colour_menu_box],
     &settings_state.record.colors.entry[colour_menu_text],
     &settings_state.record.colors.entry[colour_menu_bar],
     &settings_state.record.colors.entry[colour_title],
     &settings_state.record.colors.entry[colour_input]},
    write_help,
    value_changed,
    nullptr,
    false,
    false,
};

void quit_setup() { menu_state.quit_requested = true; }

void no_action() {}

void reset_menu_state() { menu_state = {}; }

}  // namespace vx
