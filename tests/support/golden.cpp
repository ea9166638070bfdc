#include "support/golden.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace orvane::testing {

std::string with_short_numbers(const std::string& json) {
  static const std::regex number(R"(-?\d+\.\d+(e[+-]\d+)?)");
  std::string result;
  auto begin = std::sregex_iterator(json.begin(), json.end(), number);
  std::size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    result.append(json, last, it->position() - last);
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.9g", std::stod(it->str()));
    result += digits;
    last = it->position() + it->length();
  }
  result.append(json, last, std::string::npos);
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
