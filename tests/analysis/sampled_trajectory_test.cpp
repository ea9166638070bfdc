/*
 * Checks how a sampled shot becomes engine inputs, wind and atmosphere, and how a trajectory is
 * read at chosen ranges. build_trajectory_components fixes the record's units and its defaults.
 * run_sampled_trajectory gives the fixed sample grid. run_trajectory_at_ranges reads each asked
 * range off one solved path and reports where and why that path ended. The grid from the first
 * solve is the reference that the range reads are compared against.
 */
#include "analysis/sampled_trajectory.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/stability.h"

namespace orvane::analysis {
namespace {

// A 175 grain .308 bullet at 800 m/s, with grains and inches turned into kilograms and metres and
// a 1.5 in sight. Sampling 500 m every 50 m gives grid samples 0 to 10, with 100 m at index 2 and
// 500 m at index 10.
SampledShot shot_308() {
  SampledShot shot;
  shot.muzzle_velocity_mps = 800.0;
  shot.bc = 0.243;
  shot.mass_kg = 175 * 6.479891e-05;
  shot.diameter_m = 0.308 * 0.0254;
  shot.sight_height_m = 0.0381;
  shot.temperature_c = 20.0;
  shot.pressure_hpa = 1000.0;
  shot.humidity_percent = 30.0;
  shot.altitude_m = 250.0;
  shot.wind_speed_mps = 4.0;
  shot.wind_direction_deg = 90.0;
  shot.distance_m = 500.0;
  shot.sample_interval_m = 50.0;
  return shot;
}

TEST(SampledTrajectoryComponents, FillsTheRecordWindAndAtmosphere) {
  const SampledShot shot = shot_308();
  const auto c = build_trajectory_components(base::DragModelArg::G7, std::nullopt, std::nullopt, shot);
  EXPECT_EQ(c.inputs.drag_model, engine::DragModel::G7);
  EXPECT_EQ(c.inputs.bc_value, 0.243);
  EXPECT_EQ(c.inputs.target_distance, 500.0);
  EXPECT_EQ(c.inputs.sample_interval, 50.0);
  EXPECT_TRUE(c.inputs.sample_trajectory);
  EXPECT_FALSE(c.inputs.use_bc_segments);
  // Ground threshold, twist rate and powder reference temperature are fixed values here, not taken
  // from the shot.
  EXPECT_EQ(c.inputs.ground_threshold, -100.0);
  EXPECT_EQ(c.inputs.twist_rate, 12.0);
  EXPECT_EQ(c.inputs.powder_reference_temp, 15.0);
  // 90 degrees reaches both the inputs and the wind as pi/2 radians.
  EXPECT_EQ(c.inputs.wind_angle, 1.5707963267948966);
  EXPECT_EQ(c.wind.direction, 1.5707963267948966);
  EXPECT_EQ(c.wind.speed, 4.0);
  EXPECT_EQ(c.wind.vertical_speed, 0.0);
  EXPECT_EQ(c.atmosphere.humidity, 30.0);
  EXPECT_EQ(c.atmosphere.altitude, 250.0);
  // Humidity goes only to the atmosphere; the inputs keep their default value.
  EXPECT_EQ(c.inputs.humidity, engine::BallisticInputs{}.humidity);
  EXPECT_EQ(c.inputs.bullet_length,
            engine::stability::estimate_bullet_length_m(shot.diameter_m, shot.mass_kg));
}

TEST(SampledTrajectoryComponents, EmptySegmentListStillSwitchesSegmentsOnAndBadSizesFallBack) {
  SampledShot shot = shot_308();
  shot.mass_kg = 0.0;
  const auto c =
      build_trajectory_components(base::DragModelArg::G1, std::vector<engine::BcSegment>{}, std::nullopt, shot);
  // An empty list is not the same as nullopt: it still turns segments on.
  EXPECT_TRUE(c.inputs.use_bc_segments);
  ASSERT_TRUE(c.inputs.bc_segments);
  EXPECT_TRUE(c.inputs.bc_segments->empty());
  // With zero mass the length falls back to 4.5 calibres. That rule holds even for a negative
  // diameter: 4.5 × -0.01 = -0.045.
  EXPECT_EQ(c.inputs.bullet_length, 4.5 * shot.diameter_m);
  shot.diameter_m = -0.01;
  EXPECT_EQ(build_trajectory_components(base::DragModelArg::G1, std::nullopt, std::nullopt, shot)
                .inputs.bullet_length,
            -0.045);
}

TEST(TrajectoryAtRanges, ReadsEachRangeItselfAndNothingPastTheEnd) {
  const SampledShot shot = shot_308();  // 500 m, a sample every 50 m
  const double zero_angle_rad = 0.002;
  const auto grid = *run_sampled_trajectory(base::DragModelArg::G7, std::nullopt, std::nullopt, shot,
                                            zero_angle_rad);
  const std::vector<double> ranges_m{100.0, 175.0, 500.0, 500.05, 600.0, -10.0};
  const auto read = run_trajectory_at_ranges(base::DragModelArg::G7, std::nullopt, std::nullopt, shot,
                                             zero_angle_rad, ranges_m);
  ASSERT_TRUE(read) << read.error().message;
  ASSERT_EQ(read->at_range.size(), ranges_m.size());
  // On the grid: the fixed sample's values, bit for bit.
  for (auto [at, sample] : {std::pair<std::size_t, std::size_t>{0, 2}, {2, 10}}) {
    // Flags are cleared before comparing, so only the values of the read sample must match the
    // grid bit for bit.
    engine::TrajectorySample unflagged = grid[sample];
    unflagged.flags.clear();
    ASSERT_TRUE(read->at_range[at]);
    EXPECT_EQ(*read->at_range[at], unflagged);
  }
  // Off the grid: between the samples around it, not one of them.
  ASSERT_TRUE(read->at_range[1]);
  // 175 m falls between grid[3] at 150 m and grid[4] at 200 m, so drop and time must lie strictly
  // between theirs.
  EXPECT_GT(read->at_range[1]->drop_m, grid[3].drop_m);
  EXPECT_LT(read->at_range[1]->drop_m, grid[4].drop_m);
  EXPECT_GT(read->at_range[1]->time_s, grid[3].time_s);
  EXPECT_LT(read->at_range[1]->time_s, grid[4].time_s);
  // The path ends at the maximum range: 0.05 m past it still reads the
  // end, 100 m past it and before the muzzle nothing.
  EXPECT_TRUE(read->at_range[3]);
  EXPECT_FALSE(read->at_range[4]);
  EXPECT_FALSE(read->at_range[5]);
  EXPECT_EQ(read->end.reason, engine::TerminationReason::MaxRange);
  EXPECT_EQ(read->end.distance_m, 500.0);
}

TEST(TrajectoryAtRanges, SaysWhereAPathThatFallsToTheGroundEnded) {
  // Slow and level: 100 m below the bore long before 2000 m.
  SampledShot shot = shot_308();
  // At 150 m/s with a zero angle, the path crosses the -100 m ground threshold somewhere between
  // 300 m and 1500 m, so only the nearer range reads a value.
  shot.muzzle_velocity_mps = 150.0;
  shot.distance_m = 2000.0;
  const std::vector<double> ranges_m{300.0, 1500.0};
  const auto read =
      run_trajectory_at_ranges(base::DragModelArg::G7, std::nullopt, std::nullopt, shot, 0.0, ranges_m);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->end.reason, engine::TerminationReason::GroundThreshold);
  EXPECT_GT(read->end.distance_m, 300.0);
  EXPECT_LT(read->end.distance_m, 1500.0);
  EXPECT_TRUE(read->at_range[0]);
  EXPECT_FALSE(read->at_range[1]);
}

}  // namespace
}  // namespace orvane::analysis
