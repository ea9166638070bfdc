/*
 * Checks DragTable's validation and interpolation. try_new refuses a table with one message,
 * naming the first fault it finds. interpolate is linear on the first and last interval and cubic
 * Hermite on interior ones, holds queries outside the table at the end values and lets NaN
 * through. Tables built with unchecked must be read without leaving their bounds, whatever their
 * columns hold.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/drag.h"

namespace orvane::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DragTableTryNew, RefusesWithTheFirstFault) {
  struct Case {
    std::vector<double> mach, cd;
    const char* message;
  };
  // Column lengths and the point count are checked first. The whole Mach column is then checked
  // before any Cd, so the last case reports row 3 not ascending ahead of the bad Cd in row 2; rows
  // are counted from 1.
  const Case cases[] = {
      {{0, kNaN, -1}, {0.3, 0.3},
       "drag table has 3 Mach values but 2 Cd values; the columns must be equal length"},
      {{1}, {0.3}, "drag table needs at least 2 points, got 1"},
      {{}, {}, "drag table needs at least 2 points, got 0"},
      {{0, 0.5, 0.5}, {0.3, 0.3, 0.3},
       "drag table Mach must strictly ascend; row 3 (0.5) <= row 2 (0.5)"},
      {{0, kNaN, 0.2}, {0.3, 0.3, 0.3}, "drag table Mach at row 2 must be finite and >= 0, got NaN"},
      {{-0.5, 1}, {0.3, 0.3}, "drag table Mach at row 1 must be finite and >= 0, got -0.5"},
      {{0, kInf}, {0.3, 0.3}, "drag table Mach at row 2 must be finite and >= 0, got inf"},
      {{0, 1}, {0.3, 0}, "drag table Cd at row 2 must be finite and > 0, got 0"},
      {{0, 1}, {-kInf, 0.3}, "drag table Cd at row 1 must be finite and > 0, got -inf"},
      {{0, 1, 0.5}, {0.3, -1, 0.3}, "drag table Mach must strictly ascend; row 3 (0.5) <= row 2 (1)"},
  };
  for (const Case& c : cases) {
    const auto table = DragTable::try_new(c.mach, c.cd);
    ASSERT_FALSE(table.ok()) << c.message;
    EXPECT_EQ(table.error(), c.message);
  }
  // A negative zero counts as zero.
  EXPECT_TRUE(DragTable::try_new({-0.0, 1}, {0.3, 0.4}).ok());
}

TEST(DragTableInterpolate, LinearAtTheEndsCubicInside) {
  const DragTable two = DragTable::try_new({1, 2}, {0.2, 0.4}).value();
  EXPECT_DOUBLE_EQ(two.interpolate(1.5), 0.3);
  EXPECT_DOUBLE_EQ(two.interpolate(1.25), 0.25);
  EXPECT_EQ(two.interpolate(0.0), 0.2);
  EXPECT_EQ(two.interpolate(9.0), 0.4);

  const DragTable four = DragTable::try_new({0, 1, 2, 3}, {0.1, 0.3, 0.2, 0.6}).value();
  // Interval [1, 2] is interior: Hermite with tangents h·(cd[2]−cd[0])/2 and
  // h·(cd[3]−cd[1])/2.
  const double t = 0.3, d0 = 0.05, d1 = 0.15;
  const double hermite = (2 * t * t * t - 3 * t * t + 1) * 0.3 + (t * t * t - 2 * t * t + t) * d0 +
                         (3 * t * t - 2 * t * t * t) * 0.2 + (t * t * t - t * t) * d1;
  EXPECT_DOUBLE_EQ(four.interpolate(1.3), hermite);
  EXPECT_NE(four.interpolate(1.3), 0.3 + (0.2 - 0.3) * 0.3);
  // Exact knots, the first and last interval linear.
  EXPECT_EQ(four.interpolate(1.0), 0.3);
  EXPECT_EQ(four.interpolate(2.0), 0.2);
  // First interval, linear: 0.1 + 0.5 × (0.3 − 0.1) = 0.2; last interval: 0.2 + 0.5 × (0.6 − 0.2)
  // = 0.4.
  EXPECT_DOUBLE_EQ(four.interpolate(0.5), 0.2);
  EXPECT_DOUBLE_EQ(four.interpolate(2.5), 0.4);

  EXPECT_TRUE(std::isnan(four.interpolate(kNaN)));
  // An empty table gives 0.5, and a one-row table gives its only Cd at any Mach.
  EXPECT_EQ(DragTable().interpolate(1.0), 0.5);
  EXPECT_EQ(DragTable::unchecked({1.0}, {0.7}).interpolate(5.0), 0.7);
}

TEST(DragTableInterpolate, UncheckedTablesStayInBounds) {
  // Tables read from files skip validation; the interpolation must stay
  // inside them whatever they hold.
  const std::vector<std::vector<double>> mach_columns = {
      {3, 2, 1, 0}, {0, kNaN, 2, 3}, {kNaN, kNaN, kNaN}, {0, 0, 0, 0}, {1, 1, 2, 2, 3},
      {0, -kInf, kInf, 1},
  };
  for (const auto& mach : mach_columns) {
    const DragTable table = DragTable::unchecked(mach, std::vector<double>(mach.size(), 0.3));
    for (double x : {-1.0, 0.0, 0.5, 1.0, 1.5, 2.5, 10.0, kInf, -kInf}) (void)table.interpolate(x);
  }
  const DragTable ragged = DragTable::unchecked({0, 1, 2}, {0.3});
  // Only rows present in both columns are used, so with one Cd the table answers 0.3.
  EXPECT_EQ(ragged.interpolate(1.5), 0.3);
}

}  // namespace
}  // namespace orvane::engine
