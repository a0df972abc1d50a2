// Every module of the three programs back to the state a program starts
// with, as if the next test or fuzz input ran in a process of its own.
#pragma once

#include "editor/state.h"
#include "installer/flow.h"
#include "programs/vigilox/startup.h"
#include "toolkit/profile.h"

namespace vxtest {

inline void reset_every_module() {
  vx::toolkit_reset();              // the toolkit and the record files
  vx::reset_program_state();        // the screens file, the guard, the setup console
  vx::paint::reset_editor_state();  // the editor
  vx::install::reset_installer_state();
}

}  // namespace vxtest
