// Velocity truing: the drop model against a hand-built engine solve, the
// single-observation bisection recovering a known load from drops the model
// itself computed and from those of a fine fixed-step solve, the
// multi-observation fit recovering a known load, their refusals, and one
// thread against many.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "analysis/multi_observation_truing.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/truing_drop_model.h"
#include "analysis/velocity_truing.h"
#include "base/parallel_for.h"
#include "engine/stability.h"

namespace orvane::analysis {
namespace {

// The load the truing tests aim to recover: a muzzle velocity in ft/s and a G7 ballistic
// coefficient.
constexpr double kTrueVelocityFps = 2650.0;
constexpr double kTrueBc = 0.243;

// 175 gr .308 G7, 2 in sight, 100 yd zero, standard day.
TruingShot load_308() {
  // Imperial units throughout. 59 °F and 29.92 inHg make the 15 °C, about 1013.2 hPa day that the
  // hand-built solve below uses.
  TruingShot shot;
  shot.drag_model = base::DragModelArg::G7;
  shot.weight_gr = 175.0;
  shot.diameter_in = 0.308;
  shot.zero_distance_yd = 100.0;
  shot.sight_height_in = 2.0;
  shot.temperature_f = 59.0;
  shot.pressure_inhg = 29.92;
  shot.humidity_percent = 50.0;
  shot.altitude_ft = 0.0;
  return shot;
}

// The drop in MIL as the bisection reads it: at the range itself.
double mil_drop(const TruingShot& shot, double velocity_fps, double bc, double range_yd) {
  // Interpolation is on, so the drop is read at the exact range. Drop over distance times 1000
  // turns metres into milliradians; for example, 1.5 m at 548.64 m is about 2.73 mil.
  auto drop = TruingDropModel(shot).drop_at(velocity_fps, bc, range_yd, true);
  EXPECT_TRUE(drop) << drop.error().message();
  return drop->drop_m / drop->distance_m * 1000.0;
}

TEST(TruingDropModel, IsTheZeroAndSolveOfTheRecordItDescribes) {
  // The record written out field by field: weight in kg by 6.47989e-5, the
  // estimated length, the target 100 m past the range, the zero with the
  // sight height as target height, the solve to range + 100 m at 1e-4 s.
  const TruingShot shot = load_308();
  // 600 yd is 548.64 m. The solve runs 100 m past it so that a point beyond the range exists.
  const double range_m = 600.0 * 0.9144;
  engine::BallisticInputs inputs;
  inputs.bc_value = kTrueBc;
  inputs.bullet_mass = 175.0 * 6.47989e-5;
  inputs.muzzle_velocity = kTrueVelocityFps * 0.3048;
  inputs.bullet_diameter = 0.308 * 0.0254;
  inputs.bullet_length = engine::stability::estimate_bullet_length_m(inputs.bullet_diameter, inputs.bullet_mass);
  inputs.target_distance = range_m + 100.0;
  inputs.sight_height = 2.0 * 0.0254;
  inputs.drag_model = engine::DragModel::G7;
  // The same standard day in engine units: 15 °C, 29.92 inHg × 33.8639 hPa, 50 % humidity and sea
  // level.
  const engine::AtmosphericConditions atmosphere{15.0, 29.92 * 33.8639, 50.0, 0.0};
  // Zeroed at 91.44 m (100 yd) with the sight height as the target height, so the path meets the
  // sight line there.
  auto angle = engine::calculate_zero_angle_with_conditions(inputs, engine::WindConditions{}, atmosphere,
                                                             91.44, inputs.sight_height);
  ASSERT_TRUE(angle);
  inputs.muzzle_angle = *angle;
  engine::TrajectorySolver solver(inputs, engine::WindConditions{}, atmosphere, false);
  solver.max_range = range_m + 100.0;
  solver.time_step = 1e-4;
  auto solved = solver.solve();
  ASSERT_TRUE(solved);
  const auto& points = solved->points;
  std::size_t i = 0;
  while (points[i].position.x < range_m) ++i;
  ASSERT_GT(i, 0u);

  auto plain = solve_trajectory_drop(base::DragModelArg::G7, std::nullopt, false, kTrueVelocityFps, kTrueBc,
                                     175.0, 0.308, 100.0, 600.0, 2.0, 59.0, 29.92, 50.0, 0.0);
  ASSERT_TRUE(plain);
  // Without interpolation the model reports the first point at or past the range, so its distance
  // is that point's x, not 548.64.
  EXPECT_EQ(plain->distance_m, points[i].position.x);
  EXPECT_EQ(plain->drop_m, inputs.sight_height - points[i].position.y);

  // With interpolation the drop is taken at the range itself.
  auto interpolated = TruingDropModel(shot).drop_at(kTrueVelocityFps, kTrueBc, 600.0, true);
  ASSERT_TRUE(interpolated);
  const auto& a = points[i - 1].position;
  const auto& b = points[i].position;
  EXPECT_EQ(interpolated->distance_m, range_m);
  // Height is interpolated linearly between the two bracketing points and taken from the sight
  // height; the result must match bit for bit.
  EXPECT_EQ(interpolated->drop_m,
            inputs.sight_height - (a.y + (b.y - a.y) * (range_m - a.x) / (b.x - a.x)));
}

TEST(TruingDropModel, OnePathServesEveryNearerRange) {
  const TruingDropModel model(load_308());
  // The zero angle is found once, then one path is flown to 1000 yd with it.
  auto angle = model.zero_angle_rad(kTrueVelocityFps, kTrueBc);
  ASSERT_TRUE(angle);
  auto path = model.path_when_zeroed(kTrueVelocityFps, kTrueBc, *angle, 1000.0);
  ASSERT_TRUE(path);
  for (double range_yd : {100.0, 333.3, 600.0, 1000.0}) {
    for (bool interpolate : {false, true}) {
      SCOPED_TRACE(range_yd);
      auto own = model.drop_at(kTrueVelocityFps, kTrueBc, range_yd, interpolate);
      auto shared = model.drop_on_path(*path, range_yd, interpolate);
      ASSERT_TRUE(own && shared);
      // The shared path must give exactly the drops that a separate solve per range gives, with
      // and without interpolation. This lets callers reuse one path for every nearer range.
      EXPECT_EQ(shared->drop_m, own->drop_m);
      EXPECT_EQ(shared->distance_m, own->distance_m);
    }
  }
}

TEST(TruingDropModel, BcSegmentsReplaceTheSingleBc) {
  TruingShot banded = load_308();
  // One band from 0 to 10000 covers the whole flight with BC 0.3 and overrides the 0.243 passed to
  // drop_at.
  banded.bc_segments = std::vector<engine::BcSegment>{{0.0, 10000.0, 0.3}};
  auto with_bands = TruingDropModel(banded).drop_at(kTrueVelocityFps, kTrueBc, 800.0, true);
  auto plain_03 = TruingDropModel(load_308()).drop_at(kTrueVelocityFps, 0.3, 800.0, true);
  auto plain_0243 = TruingDropModel(load_308()).drop_at(kTrueVelocityFps, kTrueBc, 800.0, true);
  ASSERT_TRUE(with_bands && plain_03 && plain_0243);
  EXPECT_NEAR(with_bands->drop_m, plain_03->drop_m, 1e-9);
  // The bands really change the result: at 800 yd the two BCs differ in drop by more than 0.1 m.
  EXPECT_GT(std::fabs(with_bands->drop_m - plain_0243->drop_m), 0.1);
}

TEST(TruingDropModel, FailuresKeepTheirKind) {
  // The path ends on the ground (100 m below the muzzle) short of the range.
  auto short_path = TruingDropModel(load_308()).drop_at(1500.0, kTrueBc, 5000.0, true);
  ASSERT_FALSE(short_path);
  EXPECT_EQ(short_path.error().message(), "Trajectory didn't reach target range");
  // The model's own failure is not from the engine, and its debug form is just the quoted message.
  EXPECT_FALSE(short_path.error().from_engine());
  EXPECT_EQ(short_path.error().debug_form(), "\"Trajectory didn't reach target range\"");

  // A zero the bullet cannot reach is the engine's error, passed on.
  TruingShot far_zero = load_308();
  // A zero at 20000 yd is out of reach, so the zeroing call fails and its engine error keeps its
  // kind.
  far_zero.zero_distance_yd = 20000.0;
  auto unzeroed = TruingDropModel(far_zero).drop_at(1500.0, kTrueBc, 600.0, true);
  ASSERT_FALSE(unzeroed);
  EXPECT_TRUE(unzeroed.error().from_engine());
  EXPECT_EQ(unzeroed.error().debug_form().rfind("OrvaneError { message: \"", 0), 0u)
      << unzeroed.error().debug_form();
}

TEST(SingleObservationTruing, RecoversTheVelocityFromItsOwnDrop) {
  for (double range_yd : {600.0, 900.0}) {
    SCOPED_TRACE(range_yd);
    // The measured drop is the model's own, so the bisection should land within 5 ft/s of the true
    // velocity in at most 13 evaluations.
    const double measured = mil_drop(load_308(), kTrueVelocityFps, kTrueBc, range_yd);
    auto trued = calculate_true_velocity_local(load_308(), measured, range_yd, kTrueBc);
    ASSERT_TRUE(trued) << trued.error().message();
    EXPECT_NEAR(trued->effective_velocity_fps, kTrueVelocityFps, 5.0);
    EXPECT_NE(trued->confidence, "low");
    EXPECT_LE(trued->iterations, 13);
    // final_error_mil is the calculated drop minus the measured one, with its sign kept.
    EXPECT_NEAR(trued->final_error_mil, trued->calculated_drop_mil - measured, 1e-12);
  }
}

// Drops in MIL at each range of a fixed-step RK4 solve of the shot the model
// describes, zeroed and flown at 5e-5 s (points some 4 cm apart, the
// height interpolated at the range): a path the model's adaptive solve does
// not share.
std::vector<double> fine_mil_drops(const TruingShot& shot, double velocity_fps, double bc,
                                   const std::vector<double>& ranges_yd) {
  engine::BallisticInputs inputs;
  inputs.bc_value = bc;
  inputs.bullet_mass = shot.weight_gr * 6.47989e-5;
  inputs.muzzle_velocity = velocity_fps * 0.3048;
  inputs.bullet_diameter = shot.diameter_in * 0.0254;
  inputs.bullet_length = engine::stability::estimate_bullet_length_m(inputs.bullet_diameter, inputs.bullet_mass);
  inputs.sight_height = shot.sight_height_in * 0.0254;
  inputs.drag_model = engine_drag_model(shot.drag_model);
  // Fixed-step integration replaces the adaptive RK45, so this path differs from the one the model
  // flies.
  inputs.use_adaptive_rk45 = false;
  // Fahrenheit to Celsius, inHg to hPa and feet to metres: the conversions the model is expected
  // to apply.
  const engine::AtmosphericConditions atmosphere{(shot.temperature_f - 32.0) * 5.0 / 9.0,
                                         shot.pressure_inhg * 33.8639, shot.humidity_percent,
                                         shot.altitude_ft * 0.3048};
  engine::TrajectorySolver solver(inputs, engine::WindConditions{}, atmosphere, false);
  solver.time_step = 5e-5;
  // Zeroing comes first so that the muzzle angle is set before the solve.
  EXPECT_TRUE(solver.calculate_and_set_zero_angle(shot.zero_distance_yd * 0.9144, inputs.sight_height));
  // The path runs one metre past the farthest range, so that range always has a point after it.
  solver.max_range = ranges_yd.back() * 0.9144 + 1.0;
  auto path = solver.solve();
  EXPECT_TRUE(path) << path.error().message;
  std::vector<double> drops;
  // i starts at 1 so that points[i - 1] exists. The ranges ascend, so each scan resumes where the
  // previous range stopped.
  std::size_t i = 1;
  for (double range_yd : ranges_yd) {  // ascending
    const double range_m = range_yd * 0.9144;
    while (path->points[i].position.x < range_m) ++i;
    const auto& a = path->points[i - 1].position;
    const auto& b = path->points[i].position;
    const double height = a.y + (b.y - a.y) * (range_m - a.x) / (b.x - a.x);
    // Height below the sight line over range, in milliradians.
    drops.push_back((inputs.sight_height - height) / range_m * 1000.0);
  }
  return drops;
}

TEST(SingleObservationTruing, RecoversTheVelocityOfAFineSolve) {
  // The search accepts a drop within 0.01 MIL of the measured one, so its
  // answer may lie as far from the true velocity as the change that moves
  // the drop by 0.01 MIL: some 6 to 13 ft/s at 300 yd, 1 to 6 ft/s from 500
  // to 1000 yd. The tolerance is that change plus a tenth for the two
  // integrators' own difference. Drops read at the first point past the
  // range came back up to 45 ft/s fast.
  TruingShot g1_168gr = load_308();
  g1_168gr.drag_model = base::DragModelArg::G1;
  g1_168gr.weight_gr = 168.0;
  const struct {
    const char* name;
    TruingShot shot;
    double velocity_fps;
    double bc;
  } loads[] = {
      {"175 gr G7", load_308(), kTrueVelocityFps, kTrueBc},
      {"168 gr G1", g1_168gr, 2820.0, 0.5},
      {"175 gr G7, fast", load_308(), 3150.0, kTrueBc},
  };
  const std::vector<double> ranges_yd = {300.0, 500.0, 600.0, 800.0, 1000.0};
  constexpr double kVelocityStepFps = 20.0;
  for (const auto& load : loads) {
    const auto drops = fine_mil_drops(load.shot, load.velocity_fps, load.bc, ranges_yd);
    const auto faster = fine_mil_drops(load.shot, load.velocity_fps + kVelocityStepFps, load.bc,
                                       ranges_yd);
    for (std::size_t k = 0; k < ranges_yd.size(); ++k) {
      SCOPED_TRACE(std::string(load.name) + " at " + std::to_string(ranges_yd[k]) + " yd");
      // A faster bullet drops less, so this is the drop's change per ft/s near the true velocity.
      const double mil_per_fps = (drops[k] - faster[k]) / kVelocityStepFps;
      auto trued = calculate_true_velocity_local(load.shot, drops[k], ranges_yd[k], load.bc);
      ASSERT_TRUE(trued) << trued.error().message();
      EXPECT_LT(std::fabs(trued->final_error_mil), 0.01);
      // For example, if 20 ft/s moves the drop by 0.03 mil, mil_per_fps is 0.0015 and the allowed
      // error is 1.1 × 0.01 / 0.0015, about 7.3 ft/s.
      EXPECT_NEAR(trued->effective_velocity_fps, load.velocity_fps, 1.1 * 0.01 / mil_per_fps);
    }
  }
}

TEST(SingleObservationTruing, EdgesOfTheVelocityBand) {
  const TruingShot shot = load_308();
  // Matched at the first midpoint.
  const double at_3000 = mil_drop(shot, 3000.0, kTrueBc, 600.0);
  auto first = calculate_true_velocity_local(shot, at_3000, 600.0, kTrueBc);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->effective_velocity_fps, 3000.0);
  EXPECT_EQ(first->confidence, "high");
  EXPECT_EQ(first->iterations, 1);
  EXPECT_EQ(first->final_error_mil, 0.0);

  // A drop only a bullet slower than 1500 ft/s would show: the search runs to
  // the band's edge, 13 evaluations, the midpoint of the last interval.
  auto too_slow = calculate_true_velocity_local(shot, 200.0, 600.0, kTrueBc);
  ASSERT_TRUE(too_slow);
  // After 13 halvings the last interval is 3000 / 8192 ft/s wide, and its midpoint sits 3000 /
  // 16384 above the lower edge.
  EXPECT_EQ(too_slow->effective_velocity_fps, 1500.0 + 3000.0 / 16384.0);
  EXPECT_EQ(too_slow->confidence, "low");
  EXPECT_EQ(too_slow->iterations, 13);
  // The error is negative: even the slowest velocity in the band drops less than the measured 200
  // mil.
  EXPECT_LT(too_slow->final_error_mil, 0.0);

  // A bullet above the line of sight at 600 yd: the upper edge. A drop of
  // zero is searched for like any other.
  for (double measured : {-50.0, 0.0}) {
    auto too_fast = calculate_true_velocity_local(shot, measured, 600.0, kTrueBc);
    ASSERT_TRUE(too_fast);
    EXPECT_EQ(too_fast->effective_velocity_fps, 4500.0 - 3000.0 / 16384.0);
    EXPECT_EQ(too_fast->confidence, "low");
    // The error is positive: even the fastest velocity drops more than measured, so the answer
    // sits the same half-interval below 4500.
    EXPECT_GT(too_fast->final_error_mil, 0.0);
  }

  // A range of 5000 yd ends the search with the model's error instead of a low-confidence answer.
  auto unreachable = calculate_true_velocity_local(shot, 10.0, 5000.0, kTrueBc);
  ASSERT_FALSE(unreachable);
  EXPECT_EQ(unreachable.error().message(), "Trajectory didn't reach target range");
}

TEST(SingleObservationTruing, RefusesAnObservationItCannotUse) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A zero drop passes this check. For a NaN range with a NaN drop, the range is reported, because
  // the range is checked first.
  const struct {
    double range_yd;
    double drop_mil;
    const char* error;  // empty: accepted
  } cases[] = {
      {600.0, 5.0, ""},
      {600.0, 0.0, ""},
      {0.0, 5.0, "observation range must be a positive finite distance (got 0)"},
      {-5.5, 5.0, "observation range must be a positive finite distance (got -5.5)"},
      {inf, 5.0, "observation range must be a positive finite distance (got inf)"},
      {nan, nan, "observation range must be a positive finite distance (got NaN)"},
      {600.0, nan, "observation drop must be finite"},
      {600.0, -inf, "observation drop must be finite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    auto checked = check_single_observation(c.range_yd, c.drop_mil);
    // An empty message marks a case that is expected to pass.
    if (*c.error == '\0') {
      EXPECT_TRUE(checked);
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error(), c.error);
    }
  }
}

TEST(MultiObservationTruing, ReadsAndChecksTheObservations) {
  // Each text must be RANGE:DROP with exactly one colon. Spaces around the numbers are accepted,
  // but a word is not. Infinite or NaN values, a zero drop and a negative range are all refused. A
  // range that prints as 600.000 yd clashes with the 600 yd primary observation. In metric mode,
  // 548.64 m clashes too, so ranges become yards before the duplicate check.
  const struct {
    std::vector<std::string> texts;
    bool imperial;
    const char* error;  // empty: accepted
  } cases[] = {
      {{" 300 : 1.5 ", "900:9.5"}, true, ""},
      {{"600:5.1:2"}, true, "invalid --observed '600:5.1:2': expected RANGE:DROP (e.g. 600:5.1)"},
      {{"300"}, true, "invalid --observed '300': expected RANGE:DROP (e.g. 600:5.1)"},
      {{"300;5.1"}, true, "invalid --observed '300;5.1': expected RANGE:DROP (e.g. 600:5.1)"},
      {{"x :abc"}, true, "invalid --observed range 'x ' in 'x :abc'"},
      {{"300: abc"}, true, "invalid --observed drop ' abc' in '300: abc'"},
      {{"300:inf"}, true, "invalid --observed '300:inf': values must be finite"},
      {{"NaN:2"}, true, "invalid --observed 'NaN:2': values must be finite"},
      {{"300:0"}, true,
       "observation drop must be non-zero (a zero drop carries no truing information)"},
      {{"-300:2"}, true, "observation range must be a positive finite distance (got -300)"},
      {{"900:2", "600.0000001:3"}, true,
       "duplicate observation range (600.000 yd internal): each observation must be at a "
       "distinct range"},
      {{"548.64:3"}, false,
       "duplicate observation range (600.000 yd internal): each observation must be at a "
       "distinct range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The 5.0 drop at 600 yd is the primary observation and comes first, followed by each parsed
    // text in order, so two texts give three entries.
    auto read = read_truing_observations(c.texts, 5.0, 600.0, c.imperial);
    if (*c.error == '\0') {
      ASSERT_TRUE(read) << read.error();
      ASSERT_EQ(read->size(), 3u);
      EXPECT_EQ((*read)[0].range_yd, 600.0);
      EXPECT_EQ((*read)[1].range_yd, 300.0);
      EXPECT_EQ((*read)[1].drop, 1.5);
    } else {
      ASSERT_FALSE(read);
      EXPECT_EQ(read.error(), c.error);
    }
  }
  // Metric ranges become yards; drops stay in their unit.
  auto metric = read_truing_observations(std::vector<std::string>{"0.9144:2.5"}, 5.0, 600.0, false);
  ASSERT_TRUE(metric);
  // 0.9144 m is exactly 1.0 yd.
  EXPECT_EQ((*metric)[1].range_yd, 1.0);
  EXPECT_EQ((*metric)[1].drop, 2.5);
}

// Observations of the true load, predicted by the model itself.
std::vector<TruingObservation> true_observations(const TruingContext& context,
                                                 std::initializer_list<double> ranges_yd) {
  std::vector<TruingObservation> observations;
  for (double range : ranges_yd) {
    // Drops are predicted in the context's unit, so the observations carry no model error.
    auto drop = context.predicted_drop(kTrueVelocityFps, kTrueBc, range);
    EXPECT_TRUE(drop);
    observations.push_back({range, *drop});
  }
  return observations;
}

TEST(MultiObservationTruing, RecoversVelocityAndBcFromAWrongStart) {
  const TruingContext context(load_308(), base::DropUnit::Mil);
  const auto observations = true_observations(context, {300.0, 600.0, 1000.0});
  // The fit starts from BC 0.3, away from the true 0.243, so it must move both velocity and BC.
  auto report = fit_multi_observation_truing(context, observations, 0.3);
  ASSERT_TRUE(report) << report.error().message();
  EXPECT_EQ(report->mode, TruingMode::JointMvBc) << report->bc_hold_reason;
  EXPECT_NEAR(report->fitted_muzzle_velocity, kTrueVelocityFps, 5.0);
  EXPECT_NEAR(report->fitted_bc, kTrueBc, 0.005);
  EXPECT_EQ(report->input_bc, 0.3);
  EXPECT_TRUE(report->bc_hold_reason.empty());
  // A sensitivity ratio of at least 0.2 lets BC be fitted jointly with velocity.
  EXPECT_GE(report->bc_sensitivity_ratio, 0.2);
  EXPECT_LT(report->rms_residual, 0.01);
  ASSERT_EQ(report->residuals.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    // Each residual is predicted minus observed, kept in the order of the observations.
    EXPECT_EQ(report->residuals[i], report->predicted_drops[i] - observations[i].drop);
  }
  EXPECT_EQ(report->quality_line.rfind("Joint MV+BC fit, excellent: RMS residual 0.00", 0), 0u)
      << report->quality_line;
}

TEST(MultiObservationTruing, HoldsBcWhenTheObservationsCannotSeparateIt) {
  const TruingContext context(load_308(), base::DropUnit::Moa);
  // Two short ranges: the drops barely depend on BC.
  auto short_ranges = fit_multi_observation_truing(
      context, true_observations(context, {100.0, 150.0}), kTrueBc);
  ASSERT_TRUE(short_ranges);
  EXPECT_EQ(short_ranges->mode, TruingMode::MvOnly);
  EXPECT_EQ(short_ranges->fitted_bc, kTrueBc);
  EXPECT_TRUE(short_ranges->converged);
  EXPECT_LT(short_ranges->bc_sensitivity_ratio, 0.2);
  EXPECT_EQ(short_ranges->bc_hold_reason.rfind("observations do not constrain BC (BC sensitivity ratio 0.", 0), 0u)
      << short_ranges->bc_hold_reason;
  EXPECT_NE(short_ranges->bc_hold_reason.find(" < 0.20 threshold); BC held at input 0.243. Add a "
                                              "longer-range / transonic observation to fit BC."),
            std::string::npos)
      << short_ranges->bc_hold_reason;
  EXPECT_EQ(short_ranges->quality_line.rfind("MV-only fit, ", 0), 0u);
  EXPECT_NE(short_ranges->quality_line.find(" moa (BC held fixed)"), std::string::npos);

  // Nearly the same range twice: the two sensitivities point the same way.
  auto same_range = fit_multi_observation_truing(
      context, true_observations(context, {700.0, 700.001}), kTrueBc);
  ASSERT_TRUE(same_range);
  EXPECT_EQ(same_range->mode, TruingMode::MvOnly);
  EXPECT_GT(same_range->condition_number, 1000.0);
  const std::string& reason = same_range->bc_hold_reason;
  EXPECT_EQ(reason.rfind("observation ranges are too similar to separate MV from BC (condition ", 0), 0u)
      << reason;
  // The condition is printed in scientific form with three decimals and no plus sign in the
  // exponent, such as 1.234e5. The 11 skips past "(condition ", and the parsed value must agree
  // with the report within 0.1 %.
  const std::size_t at = reason.find("(condition ") + 11;
  const std::string condition = reason.substr(at, reason.find(' ', at) - at);
  EXPECT_EQ(condition[1], '.') << condition;
  EXPECT_EQ(condition[5], 'e') << condition;
  EXPECT_EQ(condition.find('+'), std::string::npos) << condition;
  EXPECT_NEAR(std::stod(condition), same_range->condition_number,
              same_range->condition_number * 1e-3);
  EXPECT_NE(reason.find(" > 1e3); BC held at input 0.243"), std::string::npos) << reason;
}

TEST(MultiObservationTruing, AnObservationOutOfReachEndsTheFit) {
  const TruingContext context(load_308(), base::DropUnit::Mil);
  // The 5000 yd observation lies past the path, so the whole fit fails with the model's error
  // rather than skipping that observation.
  auto fit = fit_multi_observation_truing(context, {{600.0, 5.0}, {5000.0, 80.0}}, kTrueBc);
  ASSERT_FALSE(fit);
  EXPECT_EQ(fit.error().message(), "Trajectory didn't reach target range");
}

TEST(MultiObservationTruing, OneThreadGivesWhatManyGive) {
  const TruingContext context(load_308(), base::DropUnit::Inches);
  const std::vector<TruingObservation> observations = {{300.0, 10.0}, {600.0, 70.0}, {900.0, 190.0}};
  // The fit runs with the thread limit set to 1, then again with it set to 0. Every reported field
  // must be identical, so splitting the work across threads must not change any result.
  base::set_worker_thread_limit(1);
  auto one = fit_multi_observation_truing(context, observations, 0.3);
  base::set_worker_thread_limit(0);
  auto many = fit_multi_observation_truing(context, observations, 0.3);
  ASSERT_TRUE(one && many);
  EXPECT_EQ(one->fitted_muzzle_velocity, many->fitted_muzzle_velocity);
  EXPECT_EQ(one->fitted_bc, many->fitted_bc);
  EXPECT_EQ(one->iterations, many->iterations);
  EXPECT_EQ(one->predicted_drops, many->predicted_drops);
  EXPECT_EQ(one->bc_sensitivity_ratio, many->bc_sensitivity_ratio);
  EXPECT_EQ(one->condition_number, many->condition_number);
  EXPECT_EQ(one->quality_line, many->quality_line);
  EXPECT_EQ(one->bc_hold_reason, many->bc_hold_reason);
}

TEST(MultiObservationTruing, QualityLine) {
  const double inf = std::numeric_limits<double>::infinity();
  // Below 0.05 rates excellent: 0.0499 prints as 0.050 yet rates excellent, while 0.05 rates good.
  // 0.15 rates fair, and 0.4 or NaN rates poor. MV-only lines leave out conditioning and say BC
  // was held fixed. Joint lines round conditioning to an integer (123.5 to 124, 2.5 to 2) or print
  // inf, and they flag a fit that did not converge.
  const struct {
    TruingMode mode;
    base::DropUnit unit;
    bool converged;
    double rms;
    double condition;
    const char* line;
  } cases[] = {
      {TruingMode::MvOnly, base::DropUnit::Mil, true, 0.0499, 5.0,
       "MV-only fit, excellent: RMS residual 0.050 mil (BC held fixed)"},
      {TruingMode::MvOnly, base::DropUnit::Inches, true, 0.05, inf,
       "MV-only fit, good: RMS residual 0.050 in (BC held fixed)"},
      {TruingMode::JointMvBc, base::DropUnit::Moa, true, 0.15, 123.5,
       "Joint MV+BC fit, fair: RMS residual 0.150 moa, conditioning 124"},
      {TruingMode::JointMvBc, base::DropUnit::Mil, false, 0.4, inf,
       "Joint MV+BC fit, poor (observations may be inconsistent): RMS residual 0.400 mil, "
       "conditioning inf (did not fully converge)"},
      {TruingMode::JointMvBc, base::DropUnit::Mil, true, std::nan(""), 2.5,
       "Joint MV+BC fit, poor (observations may be inconsistent): RMS residual NaN mil, "
       "conditioning 2"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(truing_quality_line(c.mode, c.unit, c.converged, c.rms, c.condition), c.line);
  }
}

}  // namespace
}  // namespace orvane::analysis
