// Tables of command lines for the end-to-end tests: each case runs the
// program in a fresh home directory and checks its exit status, texts its
// standard output and error must contain, and texts its output must not.
// A failing case must print nothing on standard output.
//
//   const CommandCase cases[] = {{"no runs", {"monte-carlo", ...}, 1, {}, {"Error: ..."}}};
//   expect_cases(cases);
#pragma once

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "support/run_orvane.h"

namespace orvane::testing {

struct CommandCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out_has;
  std::vector<std::string> err_has;
  std::vector<std::string> out_lacks = {};
};

inline void expect_cases(std::span<const CommandCase> cases) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempHome home;
    const RunResult r = run_orvane(home, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    for (const auto& text : c.err_has) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    for (const auto& text : c.out_lacks) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
  }
}

}  // namespace orvane::testing
