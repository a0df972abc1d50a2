#include "toolkit/profile.h"

namespace vx {

namespace {

// Until a program hands over its profile: every flag off, no colours.
constexpr Profile kNoProgram{};

const Profile* g_profile = &kNoProgram;

}  // namespace

Colours colours;
Hooks hooks;

void toolkit_start(const Profile& program) {
  g_profile = &program;
  colours = program.colours;
  hooks = Hooks{};
}

const Profile& profile() { return *g_profile; }

}  // namespace vx
