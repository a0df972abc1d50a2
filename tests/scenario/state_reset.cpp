// Every test of the binary starts from the state a program starts with,
// as if it ran in a process of its own.
#include <gtest/gtest.h>

#include "editor/state.h"
#include "programs/vigilox/startup.h"
#include "toolkit/profile.h"

namespace {

struct ResetEveryModule : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    vx::toolkit_reset();
    vx::reset_program_state();
    vx::paint::reset_editor_state();
  }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEveryModule);
  return true;
}();

}  // namespace
