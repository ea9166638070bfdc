/*
 * Exercises the zero-angle search on TrajectorySolver. calculate_and_set_zero_angle finds a muzzle
 * angle whose path passes the target height at the zero distance and stores it in
 * inputs.muzzle_angle, while zero_trial_height_at reports one trial angle's height and stores
 * nothing. Each result is checked by solving again through height_at. The tests also cover
 * inclined shots, cant and jump, error texts, an unchanged angle on failure, and the free function
 * that leaves the caller's inputs alone.
 */
#include "engine/zeroing.h"

#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

using testing::default_inputs;
using testing::g7_308_175gr;
using testing::make_solver;

constexpr double kDegree = std::numbers::pi / 180.0;

// Solves the whole path and reads its height at the distance. A failed solve is recorded as a test
// failure and gives NaN, as does a distance the path never reaches, so any later comparison fails
// too.
double height_at(const TrajectorySolver& solver, double distance_m) {
  auto r = solver.solve();
  EXPECT_TRUE(r) << r.error().message;
  if (!r) return std::numeric_limits<double>::quiet_NaN();
  auto p = r->position_at_range(distance_m);
  return p ? p->y : std::numeric_limits<double>::quiet_NaN();
}

TEST(Zeroing, LevelZeroHitsTheTargetHeight) {
  TrajectorySolver solver = make_solver(default_inputs());
  // A target 5 cm above the line at 100 m needs a small upward angle, bounded here between 0 and
  // 0.01 rad.
  auto angle = solver.calculate_and_set_zero_angle(100.0, 0.05);
  ASSERT_TRUE(angle) << angle.error().message;
  EXPECT_GT(*angle, 0.0);
  EXPECT_LT(*angle, 0.01);
  EXPECT_EQ(solver.inputs.muzzle_angle, *angle);
  EXPECT_NEAR(height_at(solver, 100.0), 0.05, 1e-4);
}

// The target height is relative to the line of sight, which the engine's x
// axis follows for an inclined shot too: uphill and downhill zeros converge
// and the zeroed path passes the target height at the zero distance.
TEST(Zeroing, InclinedZeroIsMeasuredAlongTheLineOfSight) {
  TrajectorySolver level = make_solver(g7_308_175gr());
  const double level_angle = *level.calculate_and_set_zero_angle(100.0, 0.05);
  // Both signs of inclination are tried; each must converge to the target height with an angle
  // between half the level angle and the level angle itself.
  for (double degrees : {10.0, -10.0, 30.0, -30.0}) {
    SCOPED_TRACE(degrees);
    BallisticInputs in = g7_308_175gr();
    in.shooting_angle = degrees * kDegree;
    TrajectorySolver solver = make_solver(in);
    auto angle = solver.calculate_and_set_zero_angle(100.0, 0.05);
    ASSERT_TRUE(angle) << angle.error().message;
    EXPECT_NEAR(height_at(solver, 100.0), 0.05, 1e-4);
    // Gravity across the inclined line is weaker: a slightly smaller angle,
    // never one that differs by anything like the inclination itself.
    EXPECT_LT(*angle, level_angle);
    EXPECT_GT(*angle, 0.5 * level_angle);
  }
}

TEST(Zeroing, CantAndJumpAreIgnoredWhileZeroingButUsedAfterwards) {
  BallisticInputs plain = g7_308_175gr();
  BallisticInputs canted = plain;
  canted.cant_angle = 5.0 * kDegree;
  canted.enable_aerodynamic_jump = true;
  const auto wind = testing::wind_from(4.0, 90.0);
  TrajectorySolver a = make_solver(plain, wind, testing::standard_atmosphere());
  TrajectorySolver b = make_solver(canted, wind, testing::standard_atmosphere());
  const double angle_a = *a.calculate_and_set_zero_angle(100.0, 0.05);
  const double angle_b = *b.calculate_and_set_zero_angle(100.0, 0.05);
  // Exact equality holds because cant and jump take no part in the trial flights, so both searches
  // see identical paths.
  EXPECT_EQ(angle_a, angle_b);
  auto solved = b.solve();
  ASSERT_TRUE(solved);
  EXPECT_TRUE(solved->aerodynamic_jump);
  // After zeroing, the canted solver flies with jump enabled, so its final sideways position
  // differs from the plain one.
  EXPECT_NE(solved->points.back().position.z, a.solve()->points.back().position.z);
}

TEST(Zeroing, TrialHeightIsTheEngineFrameHeightAtTheDistance) {
  BallisticInputs in = g7_308_175gr();
  in.shooting_angle = 10.0 * kDegree;
  in.cant_angle = 0.3;
  const TrajectorySolver solver = make_solver(in);
  // A trial at 0.002 rad must give the height of a full uncanted solve at that angle, to within
  // 1e-9.
  auto h = solver.zero_trial_height_at(0.002, 100.0);
  ASSERT_TRUE(h && *h);
  TrajectorySolver uncanted = make_solver(in);
  uncanted.inputs.cant_angle = 0.0;
  uncanted.inputs.muzzle_angle = 0.002;
  EXPECT_NEAR(**h, height_at(uncanted, 100.0), 1e-9);
  // The trial leaves the stored muzzle angle at 0.
  EXPECT_EQ(solver.inputs.muzzle_angle, 0.0);
  // Short of the distance: no height, not an error.
  BallisticInputs low = default_inputs();
  // A ground threshold just below the muzzle ends a flat shot well short of 500 m. The trial then
  // returns an empty optional instead of an error.
  low.ground_threshold = -0.01;
  auto none = make_solver(low).zero_trial_height_at(0.0, 500.0);
  ASSERT_TRUE(none);
  EXPECT_FALSE(*none);
}

TEST(Zeroing, FailuresLeaveTheAngleUnchanged) {
  struct Case {
    const char* name;
    double zero_distance_m;
    double target_height_m;
    double ground_threshold;
    const char* message;
  };
  const double no_ground = -std::numeric_limits<double>::infinity();
  // Each case fails at a different stage: no angle reaches the distance, the steepest angle still
  // passes below the target, and the bracket never closes on a target below every path. The
  // infinite negative threshold removes the ground as a stop.
  const Case cases[] = {
      {"out of reach of every angle", 20000.0, 0.0, -100.0,
       "Cannot find zero angle: trajectory cannot reach target distance at any angle"},
      {"target far above every angle", 100.0, 1e6, no_ground,
       "Cannot find zero angle: target beyond effective range even at maximum angle"},
      {"target below the flattest path", 100.0, -10.0, -100.0,
       "Zero angle did not converge: residual height error too large (target not reachable / "
       "not bracketed)"},
  };
  for (const Case& c : cases) {
    BallisticInputs in = default_inputs();
    in.ground_threshold = c.ground_threshold;
    in.muzzle_angle = 0.123;
    TrajectorySolver solver = make_solver(in);
    auto angle = solver.calculate_and_set_zero_angle(c.zero_distance_m, c.target_height_m);
    ASSERT_FALSE(angle) << c.name;
    EXPECT_EQ(angle.error().message, c.message) << c.name;
    // The angle set before the call must survive a failed search.
    EXPECT_EQ(solver.inputs.muzzle_angle, 0.123) << c.name;
  }
}

TEST(Zeroing, WiderBracketFindsALongZero) {
  // 0 and 0.2 rad both pass below a target 400 m up at 1000 m; 0.4 rad passes above it.
  BallisticInputs in = default_inputs();
  TrajectorySolver solver = make_solver(in);
  // The search only brackets a target 400 m up once its range of angles extends to 0.4 rad.
  auto angle = solver.calculate_and_set_zero_angle(1000.0, 400.0);
  ASSERT_TRUE(angle) << angle.error().message;
  EXPECT_GT(*angle, 0.2);
  EXPECT_LT(*angle, 0.4);
  EXPECT_NEAR(height_at(solver, 1000.0), 400.0, 1e-4);
}

TEST(Zeroing, TrialSolveErrorsPassThrough) {
  BallisticInputs in = default_inputs();
  // An invalid mass makes the first trial solve fail, and its own message reaches the caller
  // instead of a zeroing message.
  in.bullet_mass = -1.0;
  TrajectorySolver solver = make_solver(in);
  EXPECT_EQ(solver.calculate_and_set_zero_angle(100.0, 0.05).error().message,
            "bullet_mass must be finite and greater than zero");
}

TEST(Zeroing, WithConditionsLeavesTheCallersRecordAlone) {
  BallisticInputs in = default_inputs();
  in.muzzle_angle = 0.5;
  // The free function takes the inputs together with a wind and an atmosphere, and returns only
  // the angle.
  auto angle = calculate_zero_angle_with_conditions(in, testing::calm_wind(),
                                                    testing::standard_atmosphere(), 100.0, 0.05);
  ASSERT_TRUE(angle);
  EXPECT_EQ(in.muzzle_angle, 0.5);
  TrajectorySolver solver = make_solver(default_inputs());
  // The result must match the solver method given the same default inputs.
  EXPECT_DOUBLE_EQ(*angle, *solver.calculate_and_set_zero_angle(100.0, 0.05));
}

}  // namespace
}  // namespace orvane::engine
