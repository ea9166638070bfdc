// Golden files of the end-to-end tests: whole outputs kept in
// tests/e2e/golden/ and compared byte for byte (JSON numbers to nine
// significant digits, so that the last bit of a solver change does not
// show). Run the tests with ORVANE_UPDATE_GOLDEN=1 to rewrite the files
// after an intended change.
#pragma once

#include <string>

namespace orvane::testing {

// `json` with every real number written to nine significant digits.
std::string with_short_numbers(const std::string& json);

// Compares `actual` with the golden file `name` (a ".json" file by its
// short numbers), or rewrites the file under ORVANE_UPDATE_GOLDEN.
void expect_golden(const std::string& name, const std::string& actual);

}  // namespace orvane::testing
