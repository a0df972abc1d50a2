// The guard core's program-wide state back to how the program starts.
#pragma once

namespace vx {

// Every guard module's reset: settings and log headers, clock and siren,
// passwords, violations, messages, run mode and transitions.
void reset_guard_state();

}  // namespace vx
