/*
 * Checks that a run with "-u" under the Linux profile exits with 0, leaves the error stream empty
 * and prints the program title.
 */
#include <gtest/gtest.h>

#include "run_harness.h"

namespace veltrano::testing {
namespace {

TEST(Smoke, UsageTextEndsTheRun) {
  TempDir dir;
  const RunResult result = run_in(dir, linux_profile(), {"-u"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_NE(result.out.find("Program VELTRANO"), std::string::npos);
}

}  // namespace
}  // namespace veltrano::testing
