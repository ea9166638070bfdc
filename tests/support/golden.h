// Golden files of the end-to-end tests: whole outputs kept in
// tests/e2e/golden/ and compared byte for byte. JSON files are compared with
// every decimal number cut to nine significant digits, since they carry all
// 17 and the last bit of a solver change would show; their layout is still
// compared exactly. Run the tests with ORVANE_UPDATE_GOLDEN=1 to rewrite the
// files after an intended change.
#pragma once

#include <string>
#include <vector>

#include "support/run_orvane.h"

namespace orvane::testing {

// Expects `actual` to match the golden file `name` (or rewrites the file).
void expect_golden(const std::string& name, const std::string& actual);

// A command line whose standard output is kept in a golden file.
struct GoldenRun {
  const char* file;
  std::vector<std::string> args;
};
// Runs each command line in `home`, expects status 0 and the output of its
// golden file.
void expect_golden_runs(const TempHome& home, const std::vector<GoldenRun>& runs);

// The text with each decimal number written to nine significant digits.
std::string with_short_numbers(const std::string& json);

}  // namespace orvane::testing
