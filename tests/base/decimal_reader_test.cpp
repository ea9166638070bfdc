/*
 * Pins which texts read_decimal turns into a double and which it refuses with nullopt, comparing
 * the whole optional so that a refusal and a value are both checked in one assertion.
 */
#include "base/decimal_reader.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace orvane::base {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(ReadDecimal, ReadsTheNumberFormOnly) {
  struct Case {
    const char* text;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"1", 1.0},       {"-2.5", -2.5},   {"+3", 3.0},  {"5.", 5.0},     {".5", 0.5},
      {"1e3", 1000.0},  {"1E-2", 0.01},   {"1e+2", 100.0}, {"1e400", kInf}, {"-INF", -kInf},
      {"Infinity", kInf}, {"", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt},
      {".", std::nullopt}, {"e5", std::nullopt}, {"1e", std::nullopt}, {"0x10", std::nullopt},
      {"1,5", std::nullopt}, {"--1", std::nullopt}, {"infinit", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_decimal(c.text), c.value) << c.text;
  // NaN results are checked with isnan because a NaN never compares equal, so an optional holding
  // one would fail EXPECT_EQ.
  EXPECT_TRUE(std::isnan(*read_decimal("NaN")));
  EXPECT_TRUE(std::isnan(*read_decimal("-nan")));
}

}  // namespace
}  // namespace orvane::base
