/*
 * Checks the solve pipeline's three refusal points: validate_for_solve before integrating,
 * validate_integration_state on each integrated state, and validate_result_sanity on a finished
 * result, plus the exponent formatter their messages use. Each table test starts from a valid
 * solver or result, spoils one or more values, and expects the message of the first failing check.
 * Spoiling two values at once therefore pins the order in which the checks run, and "ok" stands
 * for success.
 */
#include "engine/solve_validation.h"

#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

using testing::default_inputs;
using testing::make_solver;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Maps success to "ok" so passing and failing cases share one string comparison.
std::string check_message(const TrajectorySolver& solver) {
  auto checked = solver.validate_for_solve();
  return checked ? std::string("ok") : checked.error().message;
}

TEST(SolveInputChecks, NameTheFirstBadValue) {
  struct Case {
    const char* expected;
    std::function<void(TrajectorySolver&)> spoil;
  };
  // Case order follows check order: where two values are spoiled, the earlier check wins, e.g. a
  // NaN bullet_mass hides a bullet_diameter of -1. Mode-bound checks are skipped outside their
  // mode: the constant wind once wind segments are set, time_step under Dormand-Prince (both
  // flags), sight_height and sample_interval without sampling, and latitude and shot_azimuth
  // without Coriolis. 30000 m at 0.1 m is 300000 samples, over the limit. 5e-324, the smallest
  // positive double, passes.
  const Case cases[] = {
      {"ok", [](TrajectorySolver&) {}},
      {"bc_value must be finite and greater than zero", [](auto& s) { s.inputs.bc_value = 0.0; }},
      {"bullet_mass must be finite and greater than zero",
       [](auto& s) { s.inputs.bullet_mass = kNaN; s.inputs.bullet_diameter = -1.0; }},
      {"bullet_diameter must be finite and greater than zero",
       [](auto& s) { s.inputs.bullet_diameter = kInf; }},
      {"muzzle_velocity must be finite and greater than zero",
       [](auto& s) { s.inputs.muzzle_velocity = -800.0; }},
      {"muzzle_angle must be finite", [](auto& s) { s.inputs.muzzle_angle = kNaN; }},
      {"azimuth_angle must be finite", [](auto& s) { s.inputs.azimuth_angle = -kInf; }},
      {"shooting_angle must be finite", [](auto& s) { s.inputs.shooting_angle = kInf; }},
      {"cant_angle must be finite", [](auto& s) { s.inputs.cant_angle = kNaN; }},
      {"muzzle_height must be finite", [](auto& s) { s.inputs.muzzle_height = kNaN; }},
      {"ok", [](auto& s) { s.inputs.ground_threshold = -kInf; }},
      {"ground_threshold must be finite or negative infinity",
       [](auto& s) { s.inputs.ground_threshold = kInf; }},
      {"ground_threshold must be finite or negative infinity",
       [](auto& s) { s.inputs.ground_threshold = kNaN; }},
      {"wind.speed must be finite", [](auto& s) { s.wind.speed = kNaN; }},
      {"wind.direction must be finite", [](auto& s) { s.wind.direction = kInf; }},
      {"wind.vertical_speed must be finite", [](auto& s) { s.wind.vertical_speed = kNaN; }},
      {"ok",
       [](auto& s) {
         s.wind.speed = kNaN;
         s.set_wind_segments({WindSegment{10.0, 90.0, 500.0, 0.0}});
       }},
      {"atmosphere.temperature must be finite", [](auto& s) { s.atmosphere.temperature = kNaN; }},
      {"atmosphere.pressure must be finite", [](auto& s) { s.atmosphere.pressure = kInf; }},
      {"atmosphere.humidity must be finite", [](auto& s) { s.atmosphere.humidity = kNaN; }},
      {"atmosphere.altitude must be finite", [](auto& s) { s.atmosphere.altitude = kNaN; }},
      {"max_range must be finite and greater than zero", [](auto& s) { s.max_range = 0.0; }},
      {"ok", [](auto& s) { s.time_step = 0.0; }},  // unused by Dormand-Prince
      {"time_step must be finite and greater than zero",
       [](auto& s) { s.time_step = 0.0; s.inputs.use_rk4 = false; }},
      {"time_step must be finite and greater than zero",
       [](auto& s) { s.time_step = kNaN; s.inputs.use_adaptive_rk45 = false; }},
      {"ok", [](auto& s) { s.inputs.sight_height = kNaN; }},
      {"sight_height must be finite",
       [](auto& s) { s.inputs.sight_height = kNaN; s.inputs.sample_trajectory = true; }},
      {"sample_interval must be finite and greater than zero",
       [](auto& s) { s.inputs.sample_interval = 0.0; s.inputs.sample_trajectory = true; }},
      {"trajectory sample limit of 250000 exceeded",
       [](auto& s) {
         s.max_range = 30000.0;
         s.inputs.sample_interval = 0.1;
         s.inputs.sample_trajectory = true;
       }},
      {"ok", [](auto& s) { s.inputs.latitude = kNaN; s.inputs.shot_azimuth = kNaN; }},
      {"shot_azimuth must be finite",
       [](auto& s) { s.inputs.shot_azimuth = kInf; s.inputs.enable_coriolis = true; }},
      {"latitude must be finite",
       [](auto& s) { s.inputs.latitude = kNaN; s.inputs.enable_coriolis = true; }},
      {"ok", [](auto& s) { s.inputs.enable_coriolis = true; }},  // no latitude: nothing to check
      {"ok", [](auto& s) { s.inputs.bullet_mass = 5e-324; }},
  };
  for (const Case& c : cases) {
    TrajectorySolver solver = make_solver(default_inputs());
    c.spoil(solver);
    EXPECT_EQ(check_message(solver), c.expected);
  }
}

// With a custom drag table the BC is not used, so a zero bc_value is not checked.
TEST(SolveInputChecks, CustomDragCurveMakesTheBcIrrelevant) {
  BallisticInputs inputs = default_inputs();
  inputs.bc_value = 0.0;
  inputs.custom_drag_table = *DragTable::try_new({0.5, 1.0, 2.0}, {0.2, 0.4, 0.3});
  EXPECT_EQ(check_message(make_solver(inputs)), "ok");
}

TEST(IntegrationStateCheck, FiniteAndWithinThePhysicalBudget) {
  TrajectorySolver solver = make_solver(default_inputs());
  EXPECT_TRUE(solver.validate_integration_state({1.0, 0.0, 0.0}, {800.0, 0.0, 0.0}, 0.001));
  const Vector3 bad_vectors[] = {{kNaN, 0.0, 0.0}, {0.0, kInf, 0.0}, {0.0, 0.0, -kInf}};
  for (const Vector3& v : bad_vectors) {
    EXPECT_EQ(solver.validate_integration_state(v, {800.0, 0.0, 0.0}, 1.0).error().message,
              "trajectory integration produced a non-finite state");
    EXPECT_EQ(solver.validate_integration_state({}, v, 1.0).error().message,
              "trajectory integration produced a non-finite state");
  }
  EXPECT_EQ(solver.validate_integration_state({}, {}, kNaN).error().message,
            "trajectory integration produced a non-finite state");
  // Budget 9.80665·1 + 2·(0 + 800 + 10) = 1629.80665 m/s.
  EXPECT_EQ(solver.validate_integration_state({}, {2000.0, 0.0, 0.0}, 1.0).error().message,
            "trajectory integration diverged: speed 2.000e3 m/s at t=1.000000s exceeds the "
            "physical budget of 1.630e3 m/s");
  // 1629.8 is just under the 1629.80665 budget. The message prints both speeds with
  // format_exponent to three decimals, so the budget shows as 1.630e3.
  EXPECT_TRUE(solver.validate_integration_state({}, {1629.8, 0.0, 0.0}, 1.0));
}

// The wind bound is the speed plus the size of the vertical part, 30 + 5 = 35 m/s, so the budget
// becomes 9.80665 + 2·(35 + 800 + 10) = 1699.81: 1699 passes and 1701 fails.
TEST(IntegrationStateCheck, WindWidensTheBudget) {
  TrajectorySolver solver = make_solver(default_inputs());
  solver.wind = {30.0, 0.0, -5.0};  // bound 35 m/s
  EXPECT_TRUE(solver.validate_integration_state({}, {1699.0, 0.0, 0.0}, 1.0));
  EXPECT_FALSE(solver.validate_integration_state({}, {1701.0, 0.0, 0.0}, 1.0));
  // A segment of 360 km/h (100 m/s) with a 2 m/s updraft raises it to 102 m/s.
  solver.set_wind_segments({WindSegment{360.0, 90.0, 100.0, 2.0}});
  // Budget 9.80665 + 2·(102 + 800 + 10) = 1833.81 falls between these two speeds.
  EXPECT_TRUE(solver.validate_integration_state({}, {1833.0, 0.0, 0.0}, 1.0));
  EXPECT_FALSE(solver.validate_integration_state({}, {1834.0, 0.0, 0.0}, 1.0));
  // A constant wind that is not a number gives way to the segments' bound.
  solver.wind.speed = kNaN;
  EXPECT_TRUE(solver.validate_integration_state({}, {1833.0, 0.0, 0.0}, 1.0));
}

// Prints a mantissa with the given number of decimals and a bare exponent with no plus sign or
// padding. 9999.6 rounds to 10.000, which carries into the exponent as 1.000e4, and zero prints
// with exponent 0.
TEST(FormatExponent, ShortExponentForm) {
  using solve_validation::format_exponent;
  EXPECT_EQ(format_exponent(1234.0, 3), "1.234e3");
  EXPECT_EQ(format_exponent(810.0, 3), "8.100e2");
  EXPECT_EQ(format_exponent(5e-7, 3), "5.000e-7");
  EXPECT_EQ(format_exponent(1.0, 3), "1.000e0");
  EXPECT_EQ(format_exponent(0.0, 3), "0.000e0");
  EXPECT_EQ(format_exponent(9999.6, 3), "1.000e4");
  EXPECT_EQ(format_exponent(1.5e300, 3), "1.500e300");
}

// A small valid result to spoil one value at a time.
TrajectoryResult valid_result() {
  TrajectoryResult r;
  r.max_range = 100.0;
  r.max_height = 0.1;
  r.time_of_flight = 0.2;
  r.impact_velocity = 700.0;
  r.impact_energy = 2450.0;
  r.projectile_mass_kg = 0.01;
  r.line_of_sight_height_m = 0.05;
  r.station_speed_of_sound_mps = 340.0;
  // Energies agree with ½·m·v² at 0.01 kg, 3200 J at 800 m/s and 2450 J at 700 m/s, and the last
  // point agrees with the summary's range, height, time and impact values.
  r.points = {{0.0, {0.0, 0.0, 0.0}, 800.0, 3200.0}, {0.2, {100.0, 0.1, 0.0}, 700.0, 2450.0}};
  r.sampled_points = std::vector<TrajectorySample>(2);
  return r;
}

TEST(ResultChecks, NameTheFirstBadValue) {
  struct Case {
    const char* expected;
    std::function<void(TrajectoryResult&)> spoil;
  };
  // An infinite station speed of sound is reported ahead of a negative max_range, so finiteness of
  // the summary is checked before signs. Heights may be negative, as may a point's y and a
  // sample's drop, and a max_range of -0.0 passes. Points are checked in index order, all fields
  // of one point before the next, so points[0].time wins over points[1].time. Samples come before
  // min_pitch_damping. Negative values are quoted in shortest form, e.g. (-0.01).
  const Case cases[] = {
      {"ok", [](TrajectoryResult&) {}},
      {"ok", [](auto& r) { r.max_height = -5.0; r.line_of_sight_height_m = -1.0; r.max_range = -0.0; }},
      {"trajectory result contains non-finite max_height",
       [](auto& r) { r.max_height = kNaN; r.impact_energy = kInf; }},
      {"trajectory result contains non-finite station_speed_of_sound_mps",
       [](auto& r) { r.station_speed_of_sound_mps = kInf; r.max_range = -1.0; }},
      {"trajectory result contains non-physical negative max_range (-1)",
       [](auto& r) { r.max_range = -1.0; r.impact_energy = -2.0; }},
      {"trajectory result contains non-physical negative projectile_mass_kg (-0.01)",
       [](auto& r) { r.projectile_mass_kg = -0.01; }},
      {"trajectory result contains non-finite points[1].position.z",
       [](auto& r) { r.points[1].position.z = kNaN; r.points[1].time = -1.0; }},
      {"trajectory result contains non-physical negative points[1].velocity_magnitude (-1.5)",
       [](auto& r) { r.points[1].velocity_magnitude = -1.5; }},
      {"trajectory result contains non-physical negative points[0].time (-0.25)",
       [](auto& r) { r.points[0].time = -0.25; r.points[1].time = kNaN; }},
      {"ok", [](auto& r) { r.points[1].position.y = -3.0; }},
      {"trajectory result contains non-finite sampled_points[1].energy_j",
       [](auto& r) { (*r.sampled_points)[1].energy_j = kInf; r.min_pitch_damping = kNaN; }},
      {"ok", [](auto& r) { (*r.sampled_points)[1].drop_m = -4.0; }},
      {"trajectory result contains non-finite transonic_mach",
       [](auto& r) { r.transonic_mach = kNaN; }},
      {"trajectory result contains non-finite max_precession_angle",
       [](auto& r) { r.max_precession_angle = kInf; }},
      {"trajectory result contains non-finite angular_state.nutation_phase",
       [](auto& r) { r.angular_state = AngularState{}; r.angular_state->nutation_phase = kNaN; }},
      {"trajectory result contains non-finite aerodynamic_jump.stabilization_factor",
       [](auto& r) {
         r.aerodynamic_jump = AerodynamicJump{};
         r.aerodynamic_jump->stabilization_factor = kInf;
       }},
  };
  const TrajectorySolver solver = make_solver(default_inputs());
  for (const Case& c : cases) {
    TrajectoryResult r = valid_result();
    c.spoil(r);
    auto checked = solver.validate_result_sanity(r);
    EXPECT_EQ(checked ? std::string("ok") : checked.error().message, c.expected);
  }
}

}  // namespace
}  // namespace orvane::engine
