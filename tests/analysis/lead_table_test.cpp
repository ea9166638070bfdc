#include "analysis/lead_table.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::analysis {
namespace {

using engine::moving_target::BeyondTrajectorySpan;
using engine::moving_target::NoConvergence;
using engine::moving_target::TargetReachesShooter;

// A flight at a steady `speed_mps` out to `span_m`, one point every 10 m.
std::vector<engine::TrajectoryPoint> steady_flight(double speed_mps, double span_m) {
  std::vector<engine::TrajectoryPoint> points;
  for (double x = 0.0; x <= span_m; x += 10.0) {
    engine::TrajectoryPoint point;
    point.position = {x, 0.0, 0.0};
    point.time = x / speed_mps;
    points.push_back(point);
  }
  return points;
}

TEST(TimeOfFlightAt, InterpolatesBetweenTheFirstPairThatReachesTheRange) {
  const auto points = steady_flight(500.0, 1000.0);
  EXPECT_DOUBLE_EQ(*time_of_flight_at(points, 0.0), 0.0);
  EXPECT_NEAR(*time_of_flight_at(points, 255.0), 0.51, 1e-12);
  EXPECT_NEAR(*time_of_flight_at(points, 1000.0), 2.0, 1e-12);
  EXPECT_FALSE(time_of_flight_at(points, 1000.5));
  EXPECT_FALSE(time_of_flight_at(points, -1.0));
  EXPECT_FALSE(time_of_flight_at(points, std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(time_of_flight_at({}, 10.0));
  // Two points at one distance share the earlier one's time.
  std::vector<engine::TrajectoryPoint> repeated = steady_flight(500.0, 20.0);
  repeated.insert(repeated.begin() + 2, repeated[1]);
  repeated[2].time = 99.0;
  EXPECT_DOUBLE_EQ(*time_of_flight_at(repeated, 10.0), 0.02);
}

TEST(FindIntercept, SettlesOnTheFixedPointOfTheTargetsRecession) {
  // r = 300 + 20 × r / 500 gives r = 312.5.
  const auto points = steady_flight(500.0, 2000.0);
  auto away = find_intercept(points, 300.0, 20.0, 20.0);
  ASSERT_TRUE(away);
  EXPECT_NEAR(away->range_m, 312.5, 0.1);
  EXPECT_GE(away->passes, 2u);
  EXPECT_LE(away->passes, 10u);
  auto toward = find_intercept(points, 300.0, -20.0, 20.0);
  ASSERT_TRUE(toward);
  EXPECT_NEAR(toward->range_m, 300.0 / 1.04, 0.1);
}

TEST(FindIntercept, CrossingOrRestingTargetsNeedNoPass) {
  const auto points = steady_flight(500.0, 2000.0);
  for (const auto& [radial, speed] : {std::pair{1e-9, 5.0}, {-1e-9, 5.0}, {5.0, 0.0}}) {
    auto intercept = find_intercept(points, 300.0, radial, speed);
    ASSERT_TRUE(intercept);
    EXPECT_EQ(intercept->range_m, 300.0);
    EXPECT_EQ(intercept->passes, 0u);
  }
  // Even beyond the solved span: the lookup is the caller's.
  EXPECT_TRUE(find_intercept(points, 5000.0, 0.0, 5.0));
}

TEST(FindIntercept, Failures) {
  const auto slow = steady_flight(100.0, 5000.0);
  // The target comes in faster than the bullet flies: it reaches the shooter.
  auto reached = find_intercept(slow, 300.0, -150.0, 150.0);
  ASSERT_FALSE(reached);
  const auto* shooter = std::get_if<TargetReachesShooter>(&reached.error().cause);
  ASSERT_NE(shooter, nullptr);
  EXPECT_NEAR(shooter->corrected_range_m, 300.0 - 150.0 * 3.0, 1e-9);

  // r = 100 + 0.95 r creeps toward 2000 m and is still moving after 10 passes.
  auto creeping = find_intercept(slow, 100.0, 95.0, 95.0);
  ASSERT_FALSE(creeping);
  const auto* stuck = std::get_if<NoConvergence>(&creeping.error().cause);
  ASSERT_NE(stuck, nullptr);
  EXPECT_EQ(stuck->iterations, 10u);
  EXPECT_NEAR(stuck->residual_m, 100.0 * std::pow(0.95, 10), 1e-6);

  // The receding target's intercept lies past the end of the solved flight.
  const auto short_flight = steady_flight(100.0, 150.0);
  auto beyond = find_intercept(short_flight, 100.0, 95.0, 95.0);
  ASSERT_FALSE(beyond);
  const auto* past = std::get_if<BeyondTrajectorySpan>(&beyond.error().cause);
  ASSERT_NE(past, nullptr);
  EXPECT_NEAR(past->intercept_range_m, 195.0, 1e-9);
  EXPECT_EQ(past->span_m, 150.0);
}

}  // namespace
}  // namespace orvane::analysis
