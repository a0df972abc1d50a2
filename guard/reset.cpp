/*
 * Restores the start-up state through one call per module; a module that gains state of its own
 * needs its reset added here.
 */
#include "guard/reset.h"

#include "guard/clock.h"
#include "guard/messages.h"
#include "guard/passwords.h"
#include "guard/run_mode.h"
#include "guard/settings.h"
#include "guard/transitions.h"
#include "guard/violations.h"

namespace vx {

void reset_guard_state() {
  reset_settings_state();
  reset_clock_state();
  reset_password_state();
  reset_violation_state();
  reset_message_state();
  reset_run_mode_state();
  reset_transition_state();
}

}  // namespace vx
