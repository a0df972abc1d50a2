// The setup console's program-wide state back to how the program starts.
#pragma once

namespace vx {

// Every setup module's reset: menus, viewers, printing, printer codes.
void reset_setup_state();

}  // namespace vx
