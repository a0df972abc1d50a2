/*
 * Returns the setup console to its start-up state by running four module resets in turn.
 */
#include "setup/reset.h"

#include "setup/menu.h"
#include "setup/printer_codes.h"
#include "setup/printing.h"
#include "setup/viewers.h"

namespace vx {

void reset_setup_state() {
  reset_menu_state();
  reset_viewer_state();
  reset_printing_state();
  reset_printer_code_state();
}

}  // namespace vx
