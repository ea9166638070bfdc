/*
 * Tests the text helpers behind report tables. table_number rounds to a fixed number of decimals
 * and drops the minus sign when the rounded text is zero. table_cell right-aligns that text in a
 * width, and table_csv_field gives it bare. A value the trajectory never reaches shows as a dash
 * in a cell or as an empty CSV field. path_end_note builds a one-line note saying where the path
 * ended and why, in the command's unit system.
 */
#include "commands/report_text.h"

#include <limits>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "analysis/sampled_trajectory.h"

namespace orvane::commands {
namespace {

// Each case is a value, a decimal count and the expected text. For example, -0.0002182 at 1
// decimal rounds to 0.0 and prints unsigned, while -0.06 rounds to -0.1 and keeps its sign.
TEST(TableNumber, ValuesThatRoundToZeroPrintUnsigned) {
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  // Infinity and NaN are not rounded; they print as "-inf" and "NaN".
  const Case cases[] = {
      {-0.0002182, 1, "0.0"},  {-0.0000606, 3, "0.000"}, {-0.0, 0, "0"},     {-0.4, 0, "0"},
      {-1e-300, 2, "0.00"},    {-0.06, 1, "-0.1"},       {-0.0016, 3, "-0.002"},
      {-10.0, 1, "-10.0"},     {0.04, 1, "0.0"},         {2.349, 3, "2.349"},
      {-std::numeric_limits<double>::infinity(), 1, "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), 1, "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(table_number(c.value, c.decimals), c.text) << c.value;
  // The same sign rule holds inside a cell of width 9 and in a CSV field.
  EXPECT_EQ(table_cell(-0.0004, 9, 3), "    0.000");
  EXPECT_EQ(table_csv_field(-0.0004, 3), "0.000");
}

TEST(TableNumber, AValueTheTrajectoryDoesNotReachIsADashOrAnEmptyField) {
  // Width 9 gives eight spaces of padding before the dash.
  EXPECT_EQ(table_cell(std::nullopt, 9, 1), "        -");
  EXPECT_EQ(table_csv_field(std::nullopt, 1), "");
}

TEST(PathEndNote, NamesWhereAndWhyThePathEndedInTheCommandsUnit) {
  const base::CommandUnits imperial(base::UnitSystem::Imperial);
  const base::CommandUnits metric(base::UnitSystem::Metric);
  const std::string rows = "rows beyond it are left out";
  // The end is given in metres: 504 × 0.9144 m reads back as 504 yd in imperial units.
  EXPECT_EQ(path_end_note("the trajectory", {engine::TerminationReason::GroundThreshold, 504.0 * 0.9144},
                          imperial, rows),
            "note: the trajectory reaches the ground at 504 yd; rows beyond it are left out\n");
  // The time-limit note names a 100 s limit that is not in the end record passed here. 850.4 m
  // prints as 850 m.
  EXPECT_EQ(path_end_note("the trajectory in the wind", {engine::TerminationReason::TimeLimit, 850.4},
                          metric, "its wind drift beyond it is left out"),
            "note: the trajectory in the wind reaches the time limit of 100 s at 850 m; its wind "
            "drift beyond it is left out\n");
  // A MaxRange end reads as the end of the solve, not as the ground.
  EXPECT_EQ(path_end_note("the trajectory", {engine::TerminationReason::MaxRange, 10.0}, metric, rows),
            "note: the trajectory reaches the end of its solve at 10 m; rows beyond it are left "
            "out\n");
}

}  // namespace
}  // namespace orvane::commands
