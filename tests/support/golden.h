// Golden files of the end-to-end tests: whole outputs kept in
// tests/e2e/golden/ and compared byte for byte, JSON numbers to nine
// significant digits (they carry all 17 digits, so the last bit of a solver
// change would show; the layout is still compared byte for byte). Run the
// tests with ORVANE_UPDATE_GOLDEN=1 to rewrite the files after an intended
// change.
#pragma once

#include <string>

namespace orvane::testing {

// `json` with every decimal number written to nine significant digits.
std::string with_short_numbers(const std::string& json);

// Empty when `actual` matches tests/e2e/golden/`name` (or the file was
// rewritten), else what differs:
//   EXPECT_EQ(golden_difference("table.txt", r.out), "");
std::string golden_difference(const std::string& name, const std::string& actual);

}  // namespace orvane::testing
