// The installer INSTALL.EXE: its toolkit profile.
#pragma once

#include "toolkit/profile.h"

namespace vx {

extern const Profile install_profile;

}  // namespace vx
