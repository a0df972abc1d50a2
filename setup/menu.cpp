// Placeholder: replaced by the menu engine.
#include "setup/menu.h"

namespace vx {
struct MenuSpec {
  int unused;
};
const MenuSpec main_menu{0};
const MenuSpec passwords_menu{0};
int16_t quit_requested;
void (*deferred_action)();
int16_t run_menu(const MenuSpec&, int16_t) {
  quit_requested = 1;
  return -1;
}
}  // namespace vx
