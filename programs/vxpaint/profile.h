// The screen editor VXPAINT.EXE: its toolkit profile.
#pragma once

#include "toolkit/profile.h"

namespace vx {

extern const Profile vxpaint_profile;

}  // namespace vx
