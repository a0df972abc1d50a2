// The three programs' toolkit profiles by name, for tests that run a
// toolkit routine as each program would.
#pragma once

#include "programs/install/profile.h"
#include "programs/vigilox/profile.h"
#include "programs/vxpaint/profile.h"
#include "toolkit/profile.h"

namespace vxtest {

enum class ProgramKind { Guard, Editor, Installer };

inline const vx::Profile& profile_of(ProgramKind kind) {
  switch (kind) {
    case ProgramKind::Editor: return vx::vxpaint_profile;
    case ProgramKind::Installer: return vx::install_profile;
    case ProgramKind::Guard: break;
  }
  return vx::vigilox_profile;
}

// The program's built-in colours, in colour or monochrome (the guard keeps
// its colours in mode 07h until its settings substitute them).
inline vx::Colours default_colours(ProgramKind kind, bool monochrome) {
  const vx::Profile& p = profile_of(kind);
  return monochrome && p.monochrome ? *p.monochrome : p.colours;
}

inline void toolkit_start(ProgramKind kind) { vx::toolkit_start(profile_of(kind)); }

}  // namespace vxtest
