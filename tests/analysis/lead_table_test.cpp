#include "analysis/lead_table.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/parallel_for.h"

namespace orvane::cli {
namespace {

using moving_target::BeyondTrajectorySpan;
using moving_target::NoConvergence;
using moving_target::TargetReachesShooter;

// A flight at a steady `speed_mps` out to `span_m`, one point every 10 m.
std::vector<TrajectoryPoint> steady_flight(double speed_mps, double span_m) {
  std::vector<TrajectoryPoint> points;
  for (double x = 0.0; x <= span_m; x += 10.0) {
    TrajectoryPoint point;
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
  std::vector<TrajectoryPoint> repeated = steady_flight(500.0, 20.0);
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

// What handle_lead prints with the given worker thread count.
std::string printed_lead(const LeadTableRequest& request, unsigned threads) {
  set_worker_thread_limit(threads);
  ::testing::internal::CaptureStdout();
  auto result = handle_lead(request);
  std::string out = ::testing::internal::GetCapturedStdout();
  set_worker_thread_limit(0);
  EXPECT_TRUE(result) << result.error();
  return out;
}

TEST(HandleLead, PrintsWhatOneThreadPrints) {
  LeadTableRequest request;
  request.drag_model = DragModelArg::G7;
  request.shot = {.velocity = 2600, .bc = 0.243, .mass = 175, .diameter = 0.308, .sight_height = 2,
                  .temperature = 59, .pressure = 29.92, .humidity = 50};
  request.target_speed = 30;
  request.target_angle = 30;  // receding: the far rows fall short of their intercept
  request.target_length = 40;
  request.start = -100;  // an invalid first row
  request.end = 4000;
  request.step = 250;
  for (OutputFormat output : {OutputFormat::Table, OutputFormat::Csv, OutputFormat::Json}) {
    request.output = output;
    const std::string one = printed_lead(request, 1);
    EXPECT_EQ(printed_lead(request, 8), one);
    EXPECT_NE(one.find("range must be finite and positive, got -91.44"), std::string::npos) << one;
    EXPECT_NE(one.find("lies beyond the solved trajectory span"), std::string::npos) << one;
  }
}

TEST(HandleLead, RefusesAnEndlessSweepBeforeAnySolve) {
  LeadTableRequest request;
  request.step = 100;
  request.end = std::numeric_limits<double>::infinity();
  ::testing::internal::CaptureStdout();
  auto result = handle_lead(request);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "--end must be finite, got inf");
}

}  // namespace
}  // namespace orvane::cli
