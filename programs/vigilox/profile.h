// The guard VIGILOX.EXE: its toolkit profile.
#pragma once

#include "toolkit/profile.h"

namespace vx {

extern const Profile vigilox_profile;

}  // namespace vx
