// The program entry as a whole: streams and statuses of the outcomes that do
// not belong to one command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

TEST(Program, AloneShowsTheRootHelpOnStandardErrorWithStatusTwo) {
  TempHome home;
  RunResult r = run_orvane(home, {}, {.stdin_text = "ignored"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("Usage: orvane"), std::string::npos) << r.err;
}

TEST(Program, VersionLineOnStandardOutput) {
  TempHome home;
  for (const char* flag : {"--version", "-V"}) {
    RunResult r = run_orvane(home, {flag});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "orvane 0.25.0\n");
    EXPECT_EQ(r.err, "");
  }
}

TEST(Program, HelpListsTheCommandsInDeclarationOrderThenHelp) {
  TempHome home;
  RunResult r = run_orvane(home, {"help"});
  ASSERT_EQ(r.status, 0);
  const std::vector<std::string> order = {
      "solve-json", "mcp",  "trajectory", "monte-carlo", "zero",      "estimate-bc", "generate-bc-segments",
      "true-velocity", "mpbr", "come-ups", "lead",       "wind-card", "stability",   "range-table",
      "profile",    "completions", "help"};
  std::size_t previous = 0;
  for (const std::string& name : order) {
    const std::size_t at = r.out.find("\n  " + name + " ");
    ASSERT_NE(at, std::string::npos) << name << "\n" << r.out;
    EXPECT_GT(at, previous) << name;
    previous = at;
  }
}

}  // namespace
}  // namespace orvane::testing
