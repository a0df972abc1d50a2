// Every test of the binary starts from the state a program starts with,
// as if it ran in a process of its own.
#include <gtest/gtest.h>

#include "support/every_module.h"

namespace {

struct ResetEveryModule : ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { vxtest::reset_every_module(); }
};

const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new ResetEveryModule);
  return true;
}();

}  // namespace
