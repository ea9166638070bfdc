#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orvane::testing {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of the digits that start at `at` (`at` itself when there are none).
std::size_t digits_end(const std::string& text, std::size_t at) {
  while (at < text.size() && is_digit(text[at])) ++at;
  return at;
}

// The length of the decimal number -?D+.D+ with an optional exponent e[+-]D+
// that starts at `at`, or 0 when none starts there.
std::size_t decimal_length(const std::string& text, std::size_t at) {
  std::size_t i = at;
  if (i < text.size() && text[i] == '-') ++i;
  const std::size_t whole_end = digits_end(text, i);
  if (whole_end == i || whole_end >= text.size() || text[whole_end] != '.') return 0;
  std::size_t end = digits_end(text, whole_end + 1);
  if (end == whole_end + 1) return 0;
  if (end + 1 < text.size() && text[end] == 'e' && (text[end + 1] == '+' || text[end + 1] == '-')) {
    const std::size_t exponent_end = digits_end(text, end + 2);
    if (exponent_end > end + 2) end = exponent_end;
  }
  return end - at;
}

}  // namespace

// A scan rather than std::regex: the same leftmost matches, and libstdc++'s
// regex compiler draws false -Wmaybe-uninitialized warnings from GCC 12.
std::string with_short_numbers(const std::string& json) {
  std::string result;
  std::size_t i = 0;
  while (i < json.size()) {
    const std::size_t length = decimal_length(json, i);
    if (length == 0) {
      result += json[i++];
      continue;
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.9g", std::stod(json.substr(i, length)));
    result += digits;
    i += length;
  }
  return result;
}

void expect_golden(const std::string& name, const std::string& actual) {
  const std::filesystem::path path =
      std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/e2e/golden" / name;
  if (std::getenv("ORVANE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing golden file " << path;
  std::stringstream expected;
  expected << file.rdbuf();
  if (path.extension() == ".json") {
    EXPECT_EQ(with_short_numbers(actual), with_short_numbers(expected.str())) << "golden " << path;
  } else {
    EXPECT_EQ(actual, expected.str()) << "golden file " << path;
  }
}

void expect_golden_runs(const TempHome& home, const std::vector<GoldenRun>& runs) {
  for (const GoldenRun& run : runs) {
    SCOPED_TRACE(run.file);
    const RunResult r = run_orvane(home, run.args);
    ASSERT_EQ(r.status, 0) << r.err;
    expect_golden(run.file, r.out);
  }
}

}  // namespace orvane::testing
