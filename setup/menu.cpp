// Placeholder: replaced by the menu engine.
#include "setup/menu.h"

namespace vx {
namespace {
const MenuItem no_items[] = {{-1, "", "", 0, 0, nullptr, nullptr, nullptr}};
}
const MenuSpec main_menu{1, 490, 0, 20, nullptr, no_items, nullptr};
const MenuSpec settings_menu{1, 750, 0, 24, nullptr, no_items, nullptr};
const MenuSpec printer_menu{1, 667, 0, 23, nullptr, no_items, nullptr};
const MenuSpec colours_menu{1, 417, 0, 47, nullptr, no_items, nullptr};
const MenuSpec passwords_menu{1, 1149, 0, 23, nullptr, no_items, nullptr};
int16_t quit_requested;
void (*deferred_action)();
int16_t run_menu(const MenuSpec&, int16_t) {
  quit_requested = 1;
  return -1;
}
void quit_setup() { quit_requested = 1; }
void no_action() {}
}  // namespace vx
