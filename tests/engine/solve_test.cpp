/*
 * Runs whole solves through TrajectorySolver::solve and checks the results against physics and
 * against each other. The integrator is picked by the pair of use_rk4 and use_adaptive_rk45 flags,
 * and most tests loop over all three rows of kIntegrators with one shared set of expectations.
 * Other tests pin the three ways a flight ends (range, time limit, ground), the point limit, the
 * input checks, and the optional outputs: flagged samples, spin drift, pitch damping, precession
 * and aerodynamic jump.
 */
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "engine/cli_api.h"
#include "engine/trajectory_result.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

using testing::default_inputs;
using testing::g7_308_175gr;
using testing::make_solver;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct IntegratorCase {
  const char* name;
  bool use_rk4;
  bool use_adaptive_rk45;
  const char* no_points_message;
  // Agreement of the 1000 m drop with Dormand-Prince at the default 1 ms step.
  double relative_drop_tolerance;
};
// Dormand-Prince needs both flags, while use_rk4 off with use_adaptive_rk45 on still gives
// semi-implicit Euler. Its tolerance of 0.0 demands exactly the reference drop, which comes from
// g7_308_175gr's own flags, so those flags already select Dormand-Prince. The empty-flight message
// differs by one word between the adaptive path and the fixed-step ones.
const IntegratorCase kIntegrators[] = {
    {"semi-implicit Euler", false, true, "No trajectory points generated", 5e-3},
    {"RK4", true, false, "No trajectory points generated", 1e-4},
    {"Dormand-Prince", true, true, "No trajectory points calculated", 0.0},
};

BallisticInputs with_integrator(BallisticInputs in, const IntegratorCase& integrator) {
  in.use_rk4 = integrator.use_rk4;
  in.use_adaptive_rk45 = integrator.use_adaptive_rk45;
  return in;
}

// Uses EXPECT rather than ASSERT so the helper can still return a value; a failed solve yields a
// default result, which then fails the caller's own checks.
TrajectoryResult solved(const TrajectorySolver& solver) {
  auto result = solver.solve();
  EXPECT_TRUE(result) << result.error().message;
  return result ? std::move(*result) : TrajectoryResult{};
}

// One set of physical expectations for every integrator: a level 1000 m G7
// flight starts at the muzzle, runs in time order, slows down, falls below
// the bore and ends exactly at 1000 m with a consistent summary.
TEST(Solve, PhysicalExpectationsHoldForEveryIntegrator) {
  const double reference_drop_m =
      make_solver(g7_308_175gr()).solve()->points.back().position.y;
  for (const IntegratorCase& integrator : kIntegrators) {
    SCOPED_TRACE(integrator.name);
    const TrajectoryResult r = solved(make_solver(with_integrator(g7_308_175gr(), integrator)));
    ASSERT_GE(r.points.size(), 100u);
    const TrajectoryPoint& first = r.points.front();
    EXPECT_EQ(first.time, 0.0);
    EXPECT_EQ(first.position, (Vector3{0.0, 0.0, 0.0}));
    EXPECT_DOUBLE_EQ(first.velocity_magnitude, 2600.0 * 0.3048);
    // Time, range and speed must change strictly at every step; a level shot never gains speed, so
    // any rise would mean a bad step.
    for (std::size_t i = 1; i < r.points.size(); ++i) {
      ASSERT_GT(r.points[i].time, r.points[i - 1].time) << i;
      ASSERT_GT(r.points[i].position.x, r.points[i - 1].position.x) << i;
      ASSERT_LT(r.points[i].velocity_magnitude, r.points[i - 1].velocity_magnitude) << i;
    }
    const TrajectoryPoint& last = r.points.back();
    EXPECT_EQ(r.termination, TerminationReason::MaxRange);
    // Exactly 1000.0, not just near it: the last step is cut to land on max_range, and the summary
    // reports that distance.
    EXPECT_EQ(last.position.x, 1000.0);
    EXPECT_EQ(r.max_range, 1000.0);
    EXPECT_EQ(r.time_of_flight, last.time);
    EXPECT_EQ(r.impact_velocity, last.velocity_magnitude);
    EXPECT_EQ(r.impact_energy, last.kinetic_energy);
    // ½·m·v², e.g. 0.01 kg at 700 m/s gives 2450 J.
    EXPECT_DOUBLE_EQ(r.impact_energy, 0.5 * r.projectile_mass_kg * std::pow(r.impact_velocity, 2));
    EXPECT_EQ(r.max_height, 0.0);  // fired level: never above the muzzle
    EXPECT_EQ(r.line_of_sight_height_m, 0.05);
    EXPECT_NEAR(r.station_speed_of_sound_mps, 340.75, 0.01);
    // Known magnitudes of this load at 1000 m: about 2.05 s and 1040 ft/s.
    EXPECT_NEAR(last.time, 2.05, 0.1);
    // 316 m/s is about 1040 ft/s (1040 × 0.3048 ≈ 317).
    EXPECT_NEAR(last.velocity_magnitude, 316.0, 15.0);
    EXPECT_LT(last.position.y, -8.0);
    EXPECT_GT(last.position.y, -16.0);
    EXPECT_EQ(last.position.z, 0.0);  // no wind, no spin drift
    // With Dormand-Prince's zero tolerance this demands the reference result itself; Euler may
    // differ by 0.5 % and RK4 by 0.01 %.
    EXPECT_NEAR(last.position.y, reference_drop_m,
                integrator.relative_drop_tolerance * std::fabs(reference_drop_m));
    EXPECT_FALSE(r.sampled_points);
    EXPECT_FALSE(r.min_pitch_damping);
    EXPECT_FALSE(r.angular_state);
    EXPECT_FALSE(r.aerodynamic_jump);
  }
}

// RK4 at a tenth of the default step serves as the accurate answer, and the default adaptive solve
// must land within 0.1 % of its drop; RecordProperty writes both drops and the gap into the test
// report.
TEST(Solve, DormandPrinceAgreesWithFineRk4) {
  TrajectorySolver rk4 = make_solver(with_integrator(g7_308_175gr(), kIntegrators[1]));
  rk4.time_step = 1e-4;
  const TrajectoryResult fine = solved(rk4);
  const TrajectoryResult adaptive = solved(make_solver(g7_308_175gr()));
  const double drop_rk4 = fine.points.back().position.y;
  const double drop_dp = adaptive.points.back().position.y;
  const double relative = std::fabs(drop_dp - drop_rk4) / std::fabs(drop_rk4);
  EXPECT_LT(relative, 1e-3) << "RK4 " << drop_rk4 << " m, DP " << drop_dp << " m";
  RecordProperty("drop_rk4_m", std::to_string(drop_rk4));
  RecordProperty("drop_dp_m", std::to_string(drop_dp));
  RecordProperty("relative_difference", std::to_string(relative));
}

// Halving the step from 0.001 to 0.0005 s must change both fixed-step results and leave the
// Dormand-Prince result equal, because it picks its own steps.
TEST(Solve, DormandPrinceIgnoresTheTimeStepWhileFixedStepMethodsUseIt) {
  for (const IntegratorCase& integrator : kIntegrators) {
    SCOPED_TRACE(integrator.name);
    TrajectorySolver a = make_solver(with_integrator(default_inputs(), integrator));
    TrajectorySolver b = a;
    b.time_step = 0.0005;
    const bool adaptive = integrator.use_rk4 && integrator.use_adaptive_rk45;
    EXPECT_EQ(solved(a) == solved(b), adaptive);
  }
}

// Sampling, spin drift, precession and pitch damping are on so that every optional output takes
// part. Solving must leave the solver unchanged, and repeat solves of it or of a copy must compare
// equal, so no state carries over between solves.
TEST(Solve, IsAPureFunctionOfTheSolver) {
  BallisticInputs in = g7_308_175gr();
  in.sample_trajectory = true;
  in.enable_spin_drift = true;
  in.enable_precession = true;
  in.enable_pitch_damping = true;
  const TrajectorySolver solver = make_solver(in, testing::wind_from(4.0, 90.0),
                                              testing::standard_atmosphere());
  const TrajectorySolver before = solver;
  const TrajectoryResult first = solved(solver);
  const TrajectorySolver copy = solver;
  EXPECT_TRUE(first == solved(solver));
  EXPECT_TRUE(first == solved(copy));
  EXPECT_TRUE(solver.inputs == before.inputs);
  EXPECT_EQ(solver.max_range, before.max_range);
}

TEST(Solve, EndsExactlyOnTheTimeLimit) {
  for (const IntegratorCase& integrator : kIntegrators) {
    SCOPED_TRACE(integrator.name);
    BallisticInputs in = with_integrator(default_inputs(), integrator);
    // Nearly vertical, with no ground and a 1e6 m range it never reaches, the flight can only stop
    // at the time limit; the last step is cut to end on exactly 100 s even with 0.01 s steps.
    in.muzzle_angle = 1.5;  // nearly straight up
    in.ground_threshold = -kInf;
    TrajectorySolver solver = make_solver(in);
    solver.max_range = 1e6;
    solver.time_step = 0.01;
    const TrajectoryResult r = solved(solver);
    EXPECT_EQ(r.termination, TerminationReason::TimeLimit);
    EXPECT_EQ(r.points.back().time, 100.0);
    EXPECT_EQ(r.time_of_flight, 100.0);
    EXPECT_GT(r.max_height, 1000.0);
  }
}

TEST(Solve, EndsExactlyOnTheGroundThreshold) {
  for (const IntegratorCase& integrator : kIntegrators) {
    SCOPED_TRACE(integrator.name);
    BallisticInputs in = with_integrator(default_inputs(), integrator);
    // A level shot from 0.5 m only falls, so the start is its highest point; it crosses -1 m well
    // short of 5000 m, and the last point sits exactly on the threshold.
    in.ground_threshold = -1.0;
    in.muzzle_height = 0.5;
    TrajectorySolver solver = make_solver(in);
    solver.max_range = 5000.0;
    const TrajectoryResult r = solved(solver);
    EXPECT_EQ(r.termination, TerminationReason::GroundThreshold);
    EXPECT_EQ(r.points.back().position.y, -1.0);
    EXPECT_EQ(r.max_height, 0.5);
    EXPECT_LT(r.max_range, 5000.0);
  }
}

// With the muzzle on a ground threshold of 0, no point is recorded and the solve fails with that
// integrator's message.
TEST(Solve, NoPointWhenLaunchedAtOrBelowTheGround) {
  for (const IntegratorCase& integrator : kIntegrators) {
    BallisticInputs in = with_integrator(default_inputs(), integrator);
    in.ground_threshold = 0.0;
    in.muzzle_height = 0.0;
    auto r = make_solver(in).solve();
    ASSERT_FALSE(r) << integrator.name;
    EXPECT_EQ(r.error().message, integrator.no_points_message) << integrator.name;
  }
}

TEST(Solve, PointLimit) {
  // 1e-5 s steps: 250000 points cover 2.5 s, less than this flight needs.
  TrajectorySolver solver = make_solver(with_integrator(default_inputs(), kIntegrators[0]));
  solver.time_step = 1e-5;
  solver.max_range = 2000.0;
  auto r = solver.solve();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "trajectory point limit of 250000 exceeded");
  // The limit also holds for the terminal point.
  solver.max_points = 3;
  solver.time_step = 0.001;
  solver.max_range = 2.0;  // 0.8 m per step: 3 points recorded, no room for the terminal one
  EXPECT_EQ(solver.solve().error().message, "trajectory point limit of 3 exceeded");
}

// Bad inputs fail solve with the validation message before any step is integrated.
TEST(Solve, InputChecksRunFirst) {
  BallisticInputs in = default_inputs();
  in.bullet_mass = 0.0;
  EXPECT_EQ(make_solver(in).solve().error().message,
            "bullet_mass must be finite and greater than zero");
}

// A 90° cant turns the elevation sideways: the path starts at 1.05 m high and 0.05 m to the left,
// and since nothing lifts it, that start is also the highest point.
TEST(Solve, CantOfNinetyDegreesTurnsElevationIntoAzimuth) {
  BallisticInputs in = default_inputs();
  in.cant_angle = std::numbers::pi / 2.0;
  in.muzzle_angle = 0.002;
  in.muzzle_height = 1.0;
  const TrajectoryResult r = solved(make_solver(in));
  const Vector3& start = r.points.front().position;
  EXPECT_DOUBLE_EQ(start.y, 1.05);
  EXPECT_DOUBLE_EQ(start.z, -0.05);
  // The 0.002 rad elevation now points right: about 2 m at 1000 m; the
  // vertical launch angle is -azimuth_angle = 0, so the path only falls.
  EXPECT_NEAR(r.points.back().position.z, -0.05 + 2.0, 0.05);
  EXPECT_EQ(r.max_height, 1.05);
}

// Left twist must mirror right twist exactly: every z and every sampled wind_drift_m has the same
// size and the opposite sign, with right twist drifting toward positive z.
TEST(Solve, SpinDriftIsSymmetricBetweenTwists) {
  BallisticInputs right = g7_308_175gr();
  right.enable_spin_drift = true;
  right.sample_trajectory = true;
  BallisticInputs left = right;
  left.twist_right = false;
  const TrajectoryResult r = solved(make_solver(right));
  const TrajectoryResult l = solved(make_solver(left));
  ASSERT_EQ(r.points.size(), l.points.size());
  EXPECT_EQ(r.points.front().position.z, 0.0);
  EXPECT_GT(r.points.back().position.z, 0.1);  // several inches at 1000 m
  for (std::size_t i = 0; i < r.points.size(); ++i)
    ASSERT_EQ(r.points[i].position.z, -l.points[i].position.z) << i;
  ASSERT_TRUE(r.sampled_points && l.sampled_points);
  const auto& rs = *r.sampled_points;
  const auto& ls = *l.sampled_points;
  EXPECT_EQ(rs.front().wind_drift_m, 0.0);
  for (std::size_t i = 1; i < rs.size(); ++i) {
    ASSERT_GT(rs[i].wind_drift_m, 0.0) << i;
    ASSERT_EQ(rs[i].wind_drift_m, -ls[i].wind_drift_m) << i;
  }
}

// 121 samples over 1200 m are one every 10 m, counting both ends. The 0.003 rad launch crosses the
// line of sight going up and again coming down, peaks once, and passes Mach 1.2 and 1.0, so
// transonic_mach lies between 0.8 and 1.2.
TEST(Solve, SamplesCoverThePathWithFlags) {
  BallisticInputs in = g7_308_175gr();
  in.sample_trajectory = true;
  in.muzzle_angle = 0.003;  // rises through the line of sight, then falls back through it
  in.enable_pitch_damping = true;
  TrajectorySolver solver = make_solver(in);
  solver.max_range = 1200.0;  // far enough to go subsonic (Mach 1.2 and 1.0 recorded)
  const TrajectoryResult r = solved(solver);
  ASSERT_TRUE(r.sampled_points);
  const auto& samples = *r.sampled_points;
  ASSERT_EQ(samples.size(), 121u);
  EXPECT_EQ(samples.back().distance_m, 1200.0);
  EXPECT_DOUBLE_EQ(samples.front().drop_m, 0.05);
  int zero_crossings = 0, mach_transitions = 0, apexes = 0;
  for (const auto& s : samples)
    for (SampleFlag f : s.flags) {
      zero_crossings += f == SampleFlag::ZeroCrossing;
      mach_transitions += f == SampleFlag::MachTransition;
      apexes += f == SampleFlag::Apex;
    }
  EXPECT_EQ(zero_crossings, 2);
  EXPECT_EQ(mach_transitions, 2);
  EXPECT_EQ(apexes, 1);
  ASSERT_TRUE(r.transonic_mach);
  EXPECT_GT(*r.transonic_mach, 0.8);
  EXPECT_LT(*r.transonic_mach, 1.2);
  ASSERT_TRUE(r.min_pitch_damping);
}

// Over 100 m the bullet stays above Mach 1.2, so no transonic Mach is found, yet a minimum pitch
// damping is still reported.
TEST(Solve, PitchDampingAboveMachOnePointTwoHasNoTransonicMach) {
  BallisticInputs in = default_inputs();
  in.enable_pitch_damping = true;
  TrajectorySolver solver = make_solver(in);
  solver.max_range = 100.0;
  const TrajectoryResult r = solved(solver);
  ASSERT_TRUE(r.min_pitch_damping);
  EXPECT_FALSE(r.transonic_mach);
  // Default coefficients between Mach 1.2 (2) and 2.0 (-5), held at -5 above.
  EXPECT_GE(*r.min_pitch_damping, -5.0);
  EXPECT_LE(*r.min_pitch_damping, 2.0);
}

TEST(Solve, PrecessionAndAerodynamicJumpOutputs) {
  BallisticInputs in = g7_308_175gr();
  in.enable_precession = true;
  in.enable_aerodynamic_jump = true;
  const TrajectorySolver solver =
      make_solver(in, testing::wind_from(4.4704, 90.0), testing::standard_atmosphere());
  const TrajectoryResult r = solved(solver);
  ASSERT_TRUE(r.angular_state && r.max_yaw_angle && r.max_precession_angle);
  EXPECT_GT(*r.max_yaw_angle, 0.0);
  ASSERT_TRUE(r.aerodynamic_jump);
  EXPECT_GT(r.aerodynamic_jump->vertical_jump_moa, 0.0);  // right twist, wind from the right
  // The jump raises the launch: the path ends higher than without it.
  BallisticInputs plain = in;
  plain.enable_aerodynamic_jump = false;
  const TrajectoryResult without = solved(
      make_solver(plain, testing::wind_from(4.4704, 90.0), testing::standard_atmosphere()));
  // Dividing the jump in MOA by 3437.7467707849 (180·60/π, MOA per radian) gives radians, and
  // multiplying by 1000 m gives the expected rise at the target; the actual rise must match it
  // within 2 cm.
  const double raised = r.points.back().position.y - without.points.back().position.y;
  EXPECT_NEAR(raised, 1000.0 * r.aerodynamic_jump->vertical_jump_moa / 3437.7467707849, 0.02);
}

}  // namespace
}  // namespace orvane::engine
