// Velocity ladders and BC segments from correction tables, and the BC5D
// segment generation with its report.
#include "commands/bc_table_segments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "base/text_format.h"
#include "support/bc_table_files.h"
#include "support/engine_fixtures.h"

namespace orvane::commands {
namespace {

using orvane::testing::GridSpec;
using orvane::testing::TempDir;

// Quiet NaN, fed in as a muzzle velocity and as a BC to check that both are dropped rather than
// carried on.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// When a muzzle velocity is given, velocity_ladder puts it first, then the ladder values below it
// down to 500 inclusive. With 2650, between ladder values, the list starts 2650, 2500. With 2700,
// already on the ladder, it starts 2700, 2500 at the same length of 26, so the value is not
// doubled. Below 500 or NaN gives nothing, and exactly 500 gives just 500.
TEST(VelocityLadder, KeepsFiveHundredUpToTheMuzzleVelocityFastestFirst) {
  const struct {
    const char* name;
    std::span<const double> ladder;
    std::optional<double> muzzle_velocity;
    std::size_t size;
    double first;
    double second;
  } cases[] = {
      {"muzzle velocity between ladder values", kBcTableLadderFps, 2650, 26, 2650, 2500},
      {"muzzle velocity on a ladder value appears once", kBcTableLadderFps, 2700, 26, 2700, 2500},
      {"muzzle velocity above the ladder", kBc5dLadderFps, 2800, 27, 2800, 2700},
      {"no muzzle velocity: the whole ladder", kBc5dLadderFps, std::nullopt, 29, 4000, 3500},
      {"exactly 500", kBc5dLadderFps, 500, 1, 500, 0},
      {"below 500", kBcTableLadderFps, 450, 0, 0, 0},
      {"not a number", kBc5dLadderFps, kNaN, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> ladder = velocity_ladder(c.ladder, c.muzzle_velocity);
    ASSERT_EQ(ladder.size(), c.size);
    if (c.size > 0) {
      EXPECT_EQ(ladder[0], c.first);
      EXPECT_EQ(ladder.back(), 500.0);
    }
    if (c.size > 1) {
      EXPECT_EQ(ladder[1], c.second);
    }
  }
}

// Each pair of neighbours makes one band, whose BC is 0.5 times what the callback returns for the
// pair's middle. For example, 2800 and 2700 give 2750, so band 2700..2800 gets 0.5 × 2750 / 2000.
// The nullopt at 2600 drops the 2500..2700 band, leaving two bands for three pairs.
TEST(LadderSegments, OneBandPerNeighboursAtTheMiddleAndFailuresLeftOut) {
  std::vector<double> middles;
  const auto segments = ladder_segments({2800, 2700, 2500, 2300}, 0.5, [&](double middle) {
    middles.push_back(middle);
    return middle == 2600 ? std::nullopt : std::optional<double>(middle / 2000);
  });
  EXPECT_EQ(middles, (std::vector<double>{2750, 2600, 2400}));
  EXPECT_EQ(segments, (std::vector<engine::BcSegment>{{2700, 2800, 0.5 * 2750 / 2000},
                                              {2300, 2500, 0.5 * 2400 / 2000}}));
}

// The text is the lowest and highest BC to five decimals. NaN values are skipped, infinity is kept
// and shown as "inf", and a list of nothing but NaN prints "NaN - NaN".
TEST(SegmentBcRange, IgnoresNaNAndPrintsNaNWhenNothingIsLeft) {
  const auto range = [](std::vector<double> bcs) {
    std::vector<engine::BcSegment> segments;
    for (const double bc : bcs) segments.push_back({500, 600, bc});
    return segment_bc_range_text(segments);
  };
  EXPECT_EQ(range({0.3, kNaN, 0.2}), "0.20000 - 0.30000");
  EXPECT_EQ(range({kNaN, kNaN}), "NaN - NaN");
  EXPECT_EQ(range({std::numeric_limits<double>::infinity(), 0.1}), "0.10000 - inf");
}

// A .308 table whose multiplier depends on the muzzle-velocity coordinate
// only: 0.6 at 2500 ft/s, 1.2 at 4000 ft/s (G1 plane).
class Bc5dSegmentGeneration : public ::testing::Test {
 protected:
  // The fill ignores every index but m, so the table holds 0.6 at the first point of that axis and
  // 1.2 at the second. It is written as bc5d_308.bin in the fixture's directory, which the manager
  // in generate reads.
  void SetUp() override {
    GridSpec grid;
    grid.axes = {{{150.0f, 200.0f}, {0.2f, 0.6f}, {2500.0f, 4000.0f}, {500.0f, 4000.0f}}};
    grid.fill([](std::size_t, std::size_t, std::size_t, std::size_t m, std::size_t) {
      return m == 0 ? 0.6f : 1.2f;
    });
    testing::write_file(dir_.path() / "bc5d_308.bin", testing::bc5d_file_bytes(grid, 0.308f, "t"));
  }

  // Builds a G1 request for a .308 bullet of BC 0.5 and runs the generation; a given length is
  // marked as the user's, which the report labels "user" instead of "est".
  Bc5dSegments generate(std::optional<double> muzzle_velocity,
                        std::optional<base::UnitSystem> units = std::nullopt,
                        std::optional<double> length = std::nullopt, double weight = 175.0) {
    engine::bc_table_5d::Bc5dTableManager manager(dir_.path());
    Bc5dSegmentRequest request;
    request.drag_type = "G1";
    request.caliber_in = 0.308;
    request.bc = 0.5;
    request.weight_gr = weight;
    request.muzzle_velocity_fps = muzzle_velocity;
    request.bullet_length_in = length;
    request.length_from_user = length.has_value();
    request.ladder_units = units;
    return generate_bc5d_segments(manager, request);
  }

  static std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

  TempDir dir_;
};

// The bands run from 2700..2800 down to 500..600, 26 in all. The report is four header lines
// followed by one --bc-segment line per band, slowest last.
TEST_F(Bc5dSegmentGeneration, MuzzleVelocityLadderAndReport) {
  const Bc5dSegments result = generate(2800, base::UnitSystem::Imperial, 1.24);
  ASSERT_TRUE(result.segments);
  const std::vector<engine::BcSegment>& segments = *result.segments;
  ASSERT_EQ(segments.size(), 26u);
  // Every lookup reads the muzzle coordinate 2800: 0.6 + 0.6 × 300 / 1500.
  const double t = 0.2f;  // the fraction is computed in single precision
  // Using the float constants keeps the rounding of the table's single-precision values, which the
  // 1e-12 tolerance needs; the result is about 0.72, giving a BC near 0.36.
  const double factor = 0.6f * (1.0 - t) + 1.2f * t;
  EXPECT_EQ(segments.front().velocity_min_fps, 2700);
  EXPECT_EQ(segments.front().velocity_max_fps, 2800);
  EXPECT_NEAR(segments.front().bc, 0.5 * factor, 1e-12);
  EXPECT_EQ(segments.back().velocity_min_fps, 500);
  EXPECT_EQ(segments.back().velocity_max_fps, 600);
  const std::vector<std::string> report = lines(result.report);
  ASSERT_EQ(report.size(), 4u + 26u);
  EXPECT_EQ(report[0], "BC5D Table: Generated 26 velocity-dependent BC segments");
  EXPECT_EQ(report[1],
            "BC5D Table: 0.308\" caliber, 175.0gr, 1.240\" length (user; not a lookup axis)");
  const std::string bc = base::format_fixed(0.5 * factor, 5);
  EXPECT_EQ(report[2], "BC5D Table: BC range " + bc + " - " + bc + " across velocity envelope");
  EXPECT_EQ(report[3], "BC5D Table: segment ladder (velocities in fps; paste as arguments):");
  EXPECT_EQ(report[4], "  --bc-segment 2700:2800:" + bc);
  EXPECT_EQ(report.back(), "  --bc-segment 500:600:" + bc);
}

// Without a muzzle velocity, the 29 values of kBc5dLadderFps give 28 bands from 3500..4000 down.
// Every BC is 0.5 × 1.2, the multiplier at the top of the axis.
TEST_F(Bc5dSegmentGeneration, WithoutMuzzleVelocityTheLadderStartsAt4000) {
  const Bc5dSegments result = generate(std::nullopt);
  ASSERT_TRUE(result.segments);
  ASSERT_EQ(result.segments->size(), 28u);
  EXPECT_EQ(result.segments->front().velocity_min_fps, 3500);
  EXPECT_EQ(result.segments->front().velocity_max_fps, 4000);
  EXPECT_EQ(result.segments->back().velocity_min_fps, 500);
  for (const engine::BcSegment& segment : *result.segments) EXPECT_NEAR(segment.bc, 0.5 * 1.2f, 1e-12);
  // No unit system: no ladder lines; no length: the solid-cylinder estimate.
  const std::vector<std::string> report = lines(result.report);
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[1], "BC5D Table: 0.308\" caliber, 175.0gr, " +
                           base::format_fixed(estimated_bullet_length_in(0.308, 175.0), 3) +
                           "\" length (est; not a lookup axis)");
  EXPECT_EQ(lines(generate(std::nullopt, std::nullopt, std::nullopt, 0.0).report)[1],
            "BC5D Table: 0.308\" caliber, 0.0gr, 1.078\" length (est; not a lookup axis)");
}

// 2700 is a ladder value, so the top band is 2500..2700 and the count falls to 25.
TEST_F(Bc5dSegmentGeneration, MuzzleVelocityOnALadderValueAppearsOnce) {
  const Bc5dSegments result = generate(2700);
  ASSERT_EQ(result.segments->size(), 25u);
  EXPECT_EQ(result.segments->front().velocity_min_fps, 2500);
  EXPECT_EQ(result.segments->front().velocity_max_fps, 2700);
}

// In metric each band is printed slowest end first in m/s: 2700 and 2800 ft/s become 822.96 and
// 853.44.
TEST_F(Bc5dSegmentGeneration, MetricLadderPrintsRisingBandsInMetresPerSecond) {
  const Bc5dSegments result = generate(2800, base::UnitSystem::Metric);
  EXPECT_NE(result.report.find("(velocities in m/s; paste as arguments):\n  --bc-segment "
                               "822.96:853.44:"),
            std::string::npos)
      << result.report;
  // A muzzle velocity one step above 1700 ft/s: both ends of the band
  // become the same number of m/s, so the upper end is printed as the next
  // number above the lower one.
  const double just_above = std::nextafter(1700.0, 2000.0);
  // This is the premise of the check: had the two velocities converted to different values, the
  // band would not collapse.
  ASSERT_EQ(1700.0 * 0.3048, just_above * 0.3048);
  const double lower = 1700.0 * 0.3048;
  const std::string first_band = "  --bc-segment " + base::format_number(lower) + ":" +
                                 base::format_number(std::nextafter(lower, 1000.0)) + ":";
  EXPECT_NE(generate(just_above, base::UnitSystem::Metric).report.find(first_band), std::string::npos);
}

// Three cases end the same way, with no segments and only the warning: a table directory that does
// not exist, and muzzle velocities too low for one band (500 gives a single ladder value, 450 or
// NaN none).
TEST_F(Bc5dSegmentGeneration, NoTableOrTooShortALadderGivesTheWarningOnly) {
  engine::bc_table_5d::Bc5dTableManager elsewhere(dir_.path() / "missing");
  Bc5dSegmentRequest request;
  request.drag_type = "G7";
  request.caliber_in = 0.308;
  request.bc = 0.25;
  request.weight_gr = 175;
  const Bc5dSegments missing = generate_bc5d_segments(elsewhere, request);
  EXPECT_FALSE(missing.segments);
  EXPECT_EQ(missing.report, "Warning: No BC5D table data found for caliber 0.308\"\n");
  for (const double slow : {500.0, 450.0, kNaN}) {
    const Bc5dSegments result = generate(slow);
    EXPECT_FALSE(result.segments) << slow;
    EXPECT_EQ(result.report, "Warning: No BC5D table data found for caliber 0.308\"\n");
  }
}

}  // namespace
}  // namespace orvane::commands
