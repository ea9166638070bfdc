#include "engine/trajectory_sampling.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvane::engine::trajectory_sampling {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A straight path along x at the given heights, one point per metre of xs,
// speed falling 1 m/s per metre from 800, t = x / 800.
TrajectoryData path_through(const std::vector<double>& xs, const std::vector<double>& ys) {
  TrajectoryData data;
  for (std::size_t i = 0; i < xs.size(); ++i) {
    data.times.push_back(xs[i] / 800.0);
    data.positions.push_back({xs[i], ys[i], 0.01 * xs[i]});
    data.velocities.push_back({0.0, 0.0, 800.0 - xs[i]});
  }
  return data;
}

TEST(ProjectedSampleCount, CountsGridPointsWithEndTolerance) {
  struct Case { double range, interval; std::size_t count; };
  const Case cases[] = {
      {100.0, 10.0, 11},        {95.0, 10.0, 10},       {100.05, 10.0, 11},
      {0.0, 10.0, 0},           {5e-10, 10.0, 0},       {100.0, 0.0, 0},
      {100.0, -1.0, 0},         {1.0, 0.05, 11},        {2499990.0, 10.0, 250000},
      {1.0, 1e-300, 11},
  };
  for (const Case& c : cases) {
    auto n = projected_sample_count(c.range, c.interval);
    ASSERT_TRUE(n) << c.range << " " << c.interval << ": " << n.error();
    EXPECT_EQ(*n, c.count) << c.range << " " << c.interval;
  }
}

TEST(ProjectedSampleCount, RefusesNonFiniteInputsAndTooManySamples) {
  for (auto [range, interval] : {std::pair{kNaN, 10.0}, {100.0, kInf}, {kInf, 10.0}, {1.0, kNaN}}) {
    auto n = projected_sample_count(range, interval);
    ASSERT_FALSE(n);
    EXPECT_EQ(n.error(), "trajectory sampling range and interval must be finite");
  }
  for (auto [range, interval] : {std::pair{2500000.0, 10.0}, {30000.0, 0.1}, {1e308, 0.1}}) {
    auto n = projected_sample_count(range, interval);
    ASSERT_FALSE(n) << range;
    EXPECT_EQ(n.error(), "trajectory sample limit of 250000 exceeded");
  }
}

TEST(Interpolate, LinearInsideHeldOutsideZeroWhenMismatched) {
  const std::vector<double> xs{0.0, 1.0, 2.0, 2.0, 4.0};
  const std::vector<double> ys{0.0, 10.0, 20.0, 30.0, 50.0};
  EXPECT_DOUBLE_EQ(interpolate(xs, ys, -1.0), 0.0);
  EXPECT_DOUBLE_EQ(interpolate(xs, ys, 0.5), 5.0);
  EXPECT_DOUBLE_EQ(interpolate(xs, ys, 1.0), 10.0);
  EXPECT_DOUBLE_EQ(interpolate(xs, ys, 3.0), 40.0);
  EXPECT_DOUBLE_EQ(interpolate(xs, ys, 9.0), 50.0);
  EXPECT_DOUBLE_EQ(interpolate({}, {}, 1.0), 0.0);
  EXPECT_DOUBLE_EQ(interpolate({0.0, 1.0}, {1.0}, 0.5), 0.0);
}

TEST(SampleTrajectory, InterpolatesEveryColumnAtGridDistances) {
  const TrajectoryData data = path_through({0.0, 4.0, 12.0, 20.0, 25.0}, {0.0, 0.4, 1.2, 2.0, 2.5});
  auto samples = sample_trajectory(data, 25.0, 0.05, 0.05, 10.0, 0.01);
  ASSERT_TRUE(samples) << samples.error();
  ASSERT_EQ(samples->size(), 3u);  // 0, 10, 20
  const TrajectorySample& s = (*samples)[1];
  EXPECT_DOUBLE_EQ(s.distance_m, 10.0);
  EXPECT_NEAR(s.drop_m, 0.05 - 1.0, 1e-12);
  EXPECT_NEAR(s.wind_drift_m, 0.1, 1e-12);
  EXPECT_NEAR(s.velocity_mps, 790.0, 1e-9);
  EXPECT_NEAR(s.energy_j, 0.5 * 0.01 * 790.0 * 790.0, 1e-9);
  EXPECT_NEAR(s.time_s, 10.0 / 800.0, 1e-15);
  // At the muzzle the drop is the line-of-sight height minus the launch height.
  EXPECT_DOUBLE_EQ((*samples)[0].drop_m, 0.05);
}

TEST(SampleTrajectory, SampleBeyondTheLastPointTakesItsValues) {
  const TrajectoryData data = path_through({0.0, 99.97}, {0.0, -1.0});
  auto samples = sample_trajectory(data, 99.97, 0.0, 0.0, 10.0, 0.01);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), 11u);
  EXPECT_DOUBLE_EQ(samples->back().distance_m, 100.0);
  EXPECT_DOUBLE_EQ(samples->back().drop_m, 1.0);
  EXPECT_DOUBLE_EQ(samples->back().time_s, 99.97 / 800.0);
}

TEST(SampleTrajectory, EmptyOrRefusedInputs) {
  const TrajectoryData data = path_through({0.0, 100.0}, {0.0, 0.0});
  EXPECT_THAT(*sample_trajectory(data, 0.0, 0.0, 0.0, 10.0, 0.01), IsEmpty());
  EXPECT_THAT(*sample_trajectory(data, 100.0, 0.0, 0.0, 0.0, 0.01), IsEmpty());
  EXPECT_EQ(sample_trajectory(data, 2500000.0, 0.0, 0.0, 10.0, 0.01).error(),
            "trajectory sample limit of 250000 exceeded");
  // Interval below 0.1 m behaves as 0.1 m.
  EXPECT_EQ(sample_trajectory(data, 1.0, 0.0, 0.0, 0.05, 0.01)->size(), 11u);
}

std::vector<TrajectorySample> samples_with_drops(const std::vector<double>& drops) {
  // Line of sight at 0: the path height is minus the drop.
  std::vector<double> xs, ys;
  for (std::size_t i = 0; i < drops.size(); ++i) {
    xs.push_back(10.0 * static_cast<double>(i));
    ys.push_back(-drops[i]);
  }
  return *sample_trajectory(path_through(xs, ys), xs.back(), 0.0, 0.0, 10.0, 0.01);
}

std::vector<std::vector<SampleFlag>> flags_of(const std::vector<TrajectorySample>& samples) {
  std::vector<std::vector<SampleFlag>> out;
  for (const auto& s : samples) out.push_back(s.flags);
  return out;
}

TEST(SampleTrajectory, ZeroCrossingAndApexFlags) {
  using F = SampleFlag;
  using Flags = std::vector<F>;
  // Rises through the line of sight, peaks, falls back through it.
  EXPECT_THAT(flags_of(samples_with_drops({0.05, -0.5, -0.8, -0.8, 0.3})),
              ElementsAre(Flags{}, Flags{F::ZeroCrossing}, Flags{F::Apex}, Flags{},
                          Flags{F::ZeroCrossing}));
  // A sample on the line (|drop| ≤ 1e-6) that also ends a crossing pair is
  // flagged once.
  EXPECT_THAT(flags_of(samples_with_drops({0.05, 5e-7, 0.3})),
              ElementsAre(Flags{}, Flags{F::ZeroCrossing, F::Apex}, Flags{}));
  // Only falling away from the line: no apex.
  EXPECT_THAT(flags_of(samples_with_drops({0.05, 0.1, 0.4, 0.9})),
              ElementsAre(Flags{}, Flags{}, Flags{}, Flags{}));
  // Apex on the second sample when the path only falls after it.
  EXPECT_THAT(flags_of(samples_with_drops({0.05, -0.1, 0.2, 0.9})),
              ElementsAre(Flags{}, Flags{F::ZeroCrossing, F::Apex}, Flags{F::ZeroCrossing},
                          Flags{}));
}

TEST(SampleTrajectory, MachTransitionsMarkTheNearestSample) {
  using F = SampleFlag;
  using Flags = std::vector<F>;
  // Drops chosen so that no other flag appears (falling away from the line).
  TrajectoryData data = path_through({0.0, 10.0, 20.0, 30.0}, {-0.1, -0.2, -0.4, -0.8});
  data.transonic_distances = {15.0, 12.0, 14.9, 100.0, -5.0};
  auto samples = sample_trajectory(data, 30.0, 0.0, 0.0, 10.0, 0.01);
  ASSERT_TRUE(samples);
  // 15 is half way (tie to the earlier), 12 and 14.9 nearest to 10, 100
  // beyond the last, -5 before the first; repeats are kept.
  EXPECT_THAT(flags_of(*samples),
              ElementsAre(Flags{F::MachTransition},
                          Flags{F::MachTransition, F::MachTransition, F::MachTransition}, Flags{},
                          Flags{F::MachTransition}));
}

TEST(SampleTrajectory, SingleSampleGetsOnlyMachFlags) {
  TrajectoryData data = path_through({0.0, 0.05}, {0.0, 0.0});
  data.transonic_distances = {0.01, 0.02};
  auto samples = sample_trajectory(data, 0.05, 0.0, 0.0, 10.0, 0.01);
  ASSERT_TRUE(samples);
  ASSERT_EQ(samples->size(), 1u);
  EXPECT_THAT(samples->front().flags,
              ElementsAre(SampleFlag::MachTransition, SampleFlag::MachTransition));
}

TEST(SampleAtDistances, ReadsThePathAtEachDistanceAsTheGridDoes) {
  // A path with an apex; its line of sight at 0.05 m.
  const TrajectoryData data =
      path_through({0.0, 4.0, 12.0, 20.0, 25.0, 31.0}, {0.0, 0.4, 0.6, 0.5, 0.1, -0.5});
  const auto grid = *sample_trajectory(data, 31.0, 0.05, 0.05, 10.0, 0.01);
  ASSERT_EQ(grid.size(), 4u);  // 0, 10, 20, 30
  // In any order, repeated, between grid points and off the path.
  const std::vector<double> distances{20.0, 0.0, 15.0, 30.0, 20.0, -0.5, 31.05, 31.2, kNaN, 10.0};
  const auto read = sample_at_distances(data, 31.0, 0.05, 0.05, distances, 0.01);
  ASSERT_EQ(read.size(), distances.size());
  // On a grid point: the grid's sample exactly, without its flags.
  const std::pair<std::size_t, std::size_t> on_grid[] = {{0, 2}, {1, 0}, {3, 3}, {4, 2}, {9, 1}};
  for (auto [at, sample] : on_grid) {
    ASSERT_TRUE(read[at]) << distances[at];
    TrajectorySample unflagged = grid[sample];
    unflagged.flags.clear();
    EXPECT_EQ(*read[at], unflagged) << distances[at];
  }
  // Between points: interpolated at the distance itself (height 0.5625 at
  // 15 m), not taken from a neighbour.
  ASSERT_TRUE(read[2]);
  EXPECT_DOUBLE_EQ(read[2]->distance_m, 15.0);
  EXPECT_NEAR(read[2]->drop_m, 0.05 - 0.5625, 1e-12);
  EXPECT_NEAR(read[2]->wind_drift_m, 0.15, 1e-12);
  EXPECT_NEAR(read[2]->velocity_mps, 785.0, 1e-9);
  EXPECT_NEAR(read[2]->time_s, 15.0 / 800.0, 1e-15);
  // Before the muzzle and more than 0.1 m past the end there is nothing to
  // read; within 0.1 m past the end the end's values hold, as on the grid.
  EXPECT_FALSE(read[5]);
  ASSERT_TRUE(read[6]);
  EXPECT_DOUBLE_EQ(read[6]->drop_m, 0.55);
  EXPECT_FALSE(read[7]);
  EXPECT_FALSE(read[8]);
  // A path that ends at the muzzle reaches nothing.
  for (const auto& sample : sample_at_distances(data, 0.0, 0.05, 0.05, distances, 0.01))
    EXPECT_FALSE(sample);
}

}  // namespace
}  // namespace orvane::engine::trajectory_sampling
