/*
 * Tests append_terminal_endpoint and TrajectoryResult::position_at_range. append_terminal_endpoint
 * takes the points so far, the state at the end of the step that crossed a limit, the step's end
 * time and the FlightLimits. It adds a point on the first boundary crossed (maximum range, ground
 * height or time limit) or replaces the last point with it, and it returns which boundary ended
 * the flight or an error. Each flight starts at the origin at 800 m/s, so a test only needs to set
 * the last accepted point and the end-of-step state.
 */
#include "engine/terminal_endpoint.h"

#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace orvane::engine::terminal_endpoint {
namespace {


// The same mass is used for the built points and for FlightLimits, so interpolated kinetic
// energies can be compared with ½mv².
constexpr double kMass = 0.01;

// Kinetic energy is ½·m·v²; for example, 500 m/s gives 0.5 × 0.01 × 250000 = 1250 J.
TrajectoryPoint point_at(double t, Vector3 position, double speed) {
  return {t, position, speed, 0.5 * kMass * speed * speed};
}

// By default the range limit is 1000 m and the ground is −100 m. Failures lowers the point limit
// to 2.
FlightLimits limits(double max_range = 1000.0, double ground = -100.0) {
  return {max_range, ground, kMass, 250000};
}

// max_height holds the value after the call. append_terminal_endpoint updates it through its
// argument, and end_flight copies the result back.
struct Outcome {
  base::Result<TerminationReason, engine::OrvaneError> reason;
  std::vector<TrajectoryPoint> points;
  double max_height;
};

Outcome end_flight(TrajectoryPoint last, Vector3 final_position, Vector3 final_velocity, double t1,
                   FlightLimits l = limits(), double max_height = 0.0) {
  std::vector<TrajectoryPoint> points{point_at(0.0, {0.0, 0.0, 0.0}, 800.0), last};
  auto reason = append_terminal_endpoint(points, final_position, final_velocity, max_height, t1, l);
  return {std::move(reason), std::move(points), max_height};
}

// x goes from 990 to 1010, so the range is crossed halfway through the step. Time is 1 + 0.5 ×
// 0.02 = 1.01, y is (−5 + −5.4)/2 = −5.2, z is 0.3, and x is set to exactly 1000.
TEST(TerminalEndpoint, LandsExactlyOnTheMaxRange) {
  auto o = end_flight(point_at(1.0, {990.0, -5.0, 0.2}, 500.0), {1010.0, -5.4, 0.4},
                      {0.0, 0.0, 400.0}, 1.02);
  ASSERT_TRUE(o.reason) << o.reason.error().message;
  EXPECT_EQ(*o.reason, TerminationReason::MaxRange);
  ASSERT_EQ(o.points.size(), 3u);
  const TrajectoryPoint& end = o.points.back();
  EXPECT_EQ(end.position.x, 1000.0);
  EXPECT_DOUBLE_EQ(end.time, 1.01);
  EXPECT_DOUBLE_EQ(end.position.y, -5.2);
  EXPECT_DOUBLE_EQ(end.position.z, 0.3);
  // The speed is interpolated between the speeds (500 and |w| = 400).
  EXPECT_DOUBLE_EQ(end.velocity_magnitude, 450.0);
  EXPECT_DOUBLE_EQ(end.kinetic_energy, 0.5 * kMass * 450.0 * 450.0);
}

// On equal fractions the ground beats range and range beats the 100 s time limit. For "ground
// first", y moves from −99.5 to −101.5 and reaches −100 after 0.5 of the 2 m drop.
TEST(TerminalEndpoint, SmallestFractionWinsAndTiesPreferTheGround) {
  struct Case {
    const char* name;
    Vector3 from, to;
    double t0, t1;
    TerminationReason reason;
  };
  const Case cases[] = {
      // Range at 1/2 of the step, ground at 1/4.
      {"ground first", {990.0, -99.5, 0.0}, {1010.0, -101.5, 0.0}, 1.0, 1.02,
       TerminationReason::GroundThreshold},
      // Both at 1/2.
      {"tie", {990.0, -99.0, 0.0}, {1010.0, -101.0, 0.0}, 1.0, 1.02,
       TerminationReason::GroundThreshold},
      // Range at 1/2, time at 1/2.
      {"range before time", {990.0, 0.0, 0.0}, {1010.0, 0.0, 0.0}, 99.99, 100.01,
       TerminationReason::MaxRange},
      // Time at 1/4, range at 1/2.
      {"time first", {990.0, 0.0, 0.0}, {1010.0, 0.0, 0.0}, 99.995, 100.015,
       TerminationReason::TimeLimit},
  };
  for (const Case& c : cases) {
    auto o = end_flight(point_at(c.t0, c.from, 300.0), c.to, {0.0, 300.0, 0.0}, c.t1);
    ASSERT_TRUE(o.reason) << c.name;
    EXPECT_EQ(*o.reason, c.reason) << c.name;
    const TrajectoryPoint& end = o.points.back();
    switch (c.reason) {
      case TerminationReason::GroundThreshold: EXPECT_EQ(end.position.y, -100.0) << c.name; break;
      case TerminationReason::MaxRange: EXPECT_EQ(end.position.x, 1000.0) << c.name; break;
      case TerminationReason::TimeLimit: EXPECT_EQ(end.time, 100.0) << c.name; break;
      default: ADD_FAILURE() << c.name;
    }
  }
}

// A ground at −∞ can never be reached, so at y = −5000 the 100 s time limit ends the flight.
TEST(TerminalEndpoint, MinusInfiniteGroundNeverEndsTheFlight) {
  auto o = end_flight(point_at(99.99, {500.0, -5000.0, 0.0}, 50.0), {500.1, -5001.0, 0.0},
                      {0.0, 50.0, 0.0}, 100.01, limits(1000.0, -std::numeric_limits<double>::infinity()));
  ASSERT_TRUE(o.reason);
  EXPECT_EQ(*o.reason, TerminationReason::TimeLimit);
  EXPECT_EQ(o.points.back().time, 100.0);
}

// x does not change, so the crossing point replaces the last point instead of being added. Its
// time is 50 + 0.5 × 0.1 = 50.05.
TEST(TerminalEndpoint, StepWithoutDownrangeProgressReplacesTheLastPoint) {
  auto o = end_flight(point_at(50.0, {700.0, -99.0, 0.0}, 30.0), {700.0, -101.0, 0.0},
                      {0.0, 30.0, 0.0}, 50.1);
  ASSERT_TRUE(o.reason);
  EXPECT_EQ(*o.reason, TerminationReason::GroundThreshold);
  ASSERT_EQ(o.points.size(), 2u);
  EXPECT_EQ(o.points.back().position.y, -100.0);
  EXPECT_DOUBLE_EQ(o.points.back().time, 50.05);
}

// The range is crossed at height (1 + 3)/2 = 2, which is above the 1.5 passed in, so the maximum
// height is raised.
TEST(TerminalEndpoint, RaisesTheMaxHeightToTheTerminalPoint) {
  auto o = end_flight(point_at(1.0, {990.0, 1.0, 0.0}, 500.0), {1010.0, 3.0, 0.0},
                      {0.0, 500.0, 0.0}, 1.02, limits(), 1.5);
  ASSERT_TRUE(o.reason);
  EXPECT_DOUBLE_EQ(o.max_height, 2.0);
}

// Each case is refused with an error: no points at all; a step that crosses no boundary; x moving
// back from 700 to 690 while the ground is crossed; and a third point when the limit is two.
TEST(TerminalEndpoint, Failures) {
  std::vector<TrajectoryPoint> none;
  double max_height = 0.0;
  auto empty = append_terminal_endpoint(none, {1.0, 0.0, 0.0}, {}, max_height, 1.0, limits());
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "No trajectory points generated");

  auto short_step = end_flight(point_at(1.0, {500.0, 0.0, 0.0}, 500.0), {505.0, -0.1, 0.0},
                               {0.0, 500.0, 0.0}, 1.01);
  ASSERT_FALSE(short_step.reason);
  EXPECT_EQ(short_step.reason.error().message,
            "trajectory integration stopped without crossing a supported boundary");

  auto reversed = end_flight(point_at(50.0, {700.0, -99.0, 0.0}, 30.0), {690.0, -101.0, 0.0},
                             {0.0, 30.0, 0.0}, 50.1);
  ASSERT_FALSE(reversed.reason);
  EXPECT_EQ(reversed.reason.error().message,
            "trajectory terminal state reversed downrange before the crossed boundary");

  FlightLimits two_points = limits();
  two_points.max_points = 2;
  auto full = end_flight(point_at(1.0, {990.0, 0.0, 0.0}, 500.0), {1010.0, 0.0, 0.0},
                         {0.0, 500.0, 0.0}, 1.02, two_points);
  ASSERT_FALSE(full.reason);
  EXPECT_EQ(full.reason.error().message, "trajectory point limit of 2 exceeded");
}

// The points at 0.1 s and 0.2 s both have x = 80. A query at 80 returns the first of them. At 120,
// y = (0.5 + 0.1)/2 = 0.3 and z = 1.25, taken from the later one. A negative, NaN or past-the-end
// range returns the last point.
TEST(PositionAtRange, InterpolatesInsideAndHoldsTheLastPointOutside) {
  TrajectoryResult result;
  EXPECT_FALSE(result.position_at_range(10.0));
  result.points = {point_at(0.0, {0.0, 0.05, 0.0}, 800.0), point_at(0.1, {80.0, 0.45, 0.8}, 790.0),
                   point_at(0.2, {80.0, 0.5, 0.9}, 780.0), point_at(0.3, {160.0, 0.1, 1.6}, 770.0)};
  struct Case { double range; Vector3 expected; };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {0.0, {0.0, 0.05, 0.0}},     {40.0, {40.0, 0.25, 0.4}},  {80.0, {80.0, 0.45, 0.8}},
      {120.0, {120.0, 0.3, 1.25}}, {500.0, {160.0, 0.1, 1.6}}, {-1.0, {160.0, 0.1, 1.6}},
      {nan, {160.0, 0.1, 1.6}},
  };
  for (const Case& c : cases) {
    auto p = result.position_at_range(c.range);
    ASSERT_TRUE(p) << c.range;
    EXPECT_DOUBLE_EQ(p->x, c.expected.x) << c.range;
    EXPECT_DOUBLE_EQ(p->y, c.expected.y) << c.range;
    EXPECT_DOUBLE_EQ(p->z, c.expected.z) << c.range;
  }
}

}  // namespace
}  // namespace orvane::engine::terminal_endpoint
