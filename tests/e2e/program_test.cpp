#include <gtest/gtest.h>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

TEST(Program, RunsWithAnEmptyHome) {
  TempHome home;
  RunResult r = run_orvane(home, {}, {.stdin_text = "ignored"});
  EXPECT_GE(r.status, 0);
  EXPECT_LT(r.status, 128) << "the program crashed";
}

}  // namespace
}  // namespace orvane::testing
