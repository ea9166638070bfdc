/*
 * Runs each table row in its own TempHome and checks the exit status and output texts.
 * SCOPED_TRACE adds the row's name to every failure message.
 */
#include "support/command_cases.h"

#include <gtest/gtest.h>

#include "support/run_orvane.h"

namespace orvane::testing {

void expect_command_cases(const std::vector<CommandCase>& cases) {
  for (const CommandCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh home for each row keeps files written by one case from affecting the next.
    TempHome home;
    const RunResult r = run_orvane(home, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    for (const auto& text : c.err_has) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    for (const auto& text : c.out_lacks) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    if (c.status != 0) {
      EXPECT_EQ(r.out, "");
    }
    if (c.err_has.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
}

}  // namespace orvane::testing
