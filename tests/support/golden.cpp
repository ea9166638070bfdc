#include "support/golden.h"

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

std::string golden_difference(const std::string& name, const std::string& actual) {
  const std::filesystem::path path = std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/e2e/golden" / name;
  if (std::getenv("ORVANE_UPDATE_GOLDEN") != nullptr) {
    std::ofstream(path, std::ios::binary) << actual;
    return "";
  }
  std::ifstream file(path, std::ios::binary);
  if (!file) return "missing golden file " + path.string();
  std::stringstream stored;
  stored << file.rdbuf();
  const bool json = path.extension() == ".json";
  const std::string expected = json ? with_short_numbers(stored.str()) : stored.str();
  const std::string got = json ? with_short_numbers(actual) : actual;
  if (got == expected) return "";
  return "golden file " + path.string() + " differs\n--- expected\n" + expected + "--- actual\n" + got;
}

}  // namespace orvane::testing
