/*
 * Checks TrajectorySolver::calculate_acceleration term by term, against hand-computed values or
 * against a second solver built from an equivalent plain record. It covers G1 drag in the station
 * air, wind with shear, range bands and inclination, and BC taken from speed bands, a Mach table,
 * cluster factors or a custom curve's sectional density. It also covers the air at the
 * projectile's height and in weather zones, Coriolis and Magnus. Each solver comes from
 * make_solver with a BallisticInputs record and optional wind and atmosphere, and accel passes
 * that solver's own station air.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

using testing::make_solver;

// Standard gravity in m/s² and feet per metre; velocities here are in m/s and are turned into ft/s
// only where a formula needs them.
constexpr double kG = 9.80665;
constexpr double kFps = 3.28084;

// Evaluates the acceleration with the station air computed for this same solver, so a case only
// varies position, velocity and wind.
Vector3 accel(const TrajectorySolver& solver, Vector3 position, Vector3 velocity,
              Vector3 wind = {}) {
  return solver.calculate_acceleration(position, velocity, wind, testing::station_air_of(solver));
}

void expect_near(const Vector3& a, const Vector3& b, double tolerance, const char* what = "") {
  EXPECT_NEAR(a.x, b.x, tolerance) << what;
  EXPECT_NEAR(a.y, b.y, tolerance) << what;
  EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// A drag curve with the same Cd at every Mach number, so that the drag
// depends on density and speed alone.
DragTable flat_curve(double cd) { return DragTable::try_new({0.0, 5.0}, {cd, cd}).value(); }

TEST(ForceModel, G1DragAtTheStation) {
  const TrajectorySolver solver = make_solver(testing::default_inputs());
  const Vector3 velocity{800, 0, 0};
  // 15 °C, 1013.25 hPa and 50 % humidity; the returned speed of sound gives the Mach number for Cd
  // and the density gives the ratio to 1.225.
  const auto [density, sound] = atmosphere::calculate_atmosphere(15, 1013.25, 50);
  const double cd = drag::g1_drag_table().interpolate(800 / sound);
  const double v_fps = 800 * kFps;
  // Retardation in ft/s² from v², Cd and the density ratio, divided by the BC of 0.5, then turned
  // into m/s² by 0.3048; gravity acts along −y alone.
  const double retardation = v_fps * v_fps * cd * 2.08551e-4 * (density / 1.225) / 0.5 * 0.3048;
  expect_near(accel(solver, {0, 0, 0}, velocity), {-retardation, -kG, 0}, 1e-9);
}

TEST(ForceModel, PureGravityBelowAMillimetrePerSecondOfAirSpeed) {
  BallisticInputs in;
  in.shooting_angle = 0.3;
  const TrajectorySolver solver = make_solver(in);
  // A level-frame wind that is (10, 0, 0) in the inclined frame: the air
  // moves with the projectile.
  const Vector3 got =
      accel(solver, {5, 0, 0}, {10, 0, 0}, {10 * std::cos(0.3), 10 * std::sin(0.3), 0});
  expect_near(got, {-kG * std::sin(0.3), -kG * std::cos(0.3), 0}, 1e-12);
}

TEST(ForceModel, UnnamedDragModelCodesAreG1) {
  BallisticInputs g1;
  const Vector3 g1_result = accel(make_solver(g1), {0, 0, 0}, {700, 5, 1});
  // Casting the integers 1, 2, 6 and 7 to DragModel gives exactly the default record's result,
  // while DragModel::G7 differs.
  for (int code : {1, 2, 6, 7}) {
    BallisticInputs in;
    in.drag_model = static_cast<DragModel>(code);
    EXPECT_EQ(accel(make_solver(in), {0, 0, 0}, {700, 5, 1}), g1_result) << code;
  }
  BallisticInputs g7;
  g7.drag_model = DragModel::G7;
  EXPECT_NE(accel(make_solver(g7), {0, 0, 0}, {700, 5, 1}), g1_result);
}

TEST(ForceModel, WindShearProfiles) {
  const double speed = 5.0, direction = 1.2;
  const Vector3 level{-speed * std::cos(direction), 0.5, -speed * std::sin(direction)};
  const Vector3 velocity{600, 0, 0};
  struct Case {
    const char* model;
    double y;
    double factor;
  };
  // The expected factors match heights of y + 1.5 m against 10 m: y = 18.5 gives (20/10)^(1/7) =
  // 2^(1/7) ≈ 1.104 for the power law, and y = 98.5 gives ln(100/0.03)/ln(10/0.03) for the log
  // profile.
  const double power_20m = std::pow(2.0, 1.0 / 7.0);
  // Any name other than logarithmic, ekman and custom_layers, none included, scales by the power
  // law; ekman and custom_layers keep the stated wind, and at y = 0 the stated wind is kept as
  // well.
  const Case cases[] = {
      {"none", 0.0, 1.0},           {"none", 18.5, power_20m},  {"power_law", 18.5, power_20m},
      {"Logarithmic", 18.5, power_20m},  // case-sensitive: not the log profile
      {"logarithmic", 8.5, 1.0},    {"logarithmic", 98.5, std::log(100 / 0.03) / std::log(10 / 0.03)},
      {"ekman", 98.5, 1.0},         {"custom_layers", 98.5, 1.0},
      {"none", -50.0, 1.0},  // below the ground: never weaker than the stated wind
  };
  for (const Case& c : cases) {
    BallisticInputs in;
    in.enable_wind_shear = true;
    in.wind_shear_model = c.model;
    const TrajectorySolver sheared =
        make_solver(in, {speed, direction, 0.5}, testing::standard_atmosphere());
    const TrajectorySolver plain = make_solver(BallisticInputs{});
    // Shear scales only the horizontal x and z components; the vertical 0.5 m/s passes through
    // unchanged.
    const Vector3 scaled{level.x * c.factor, level.y, level.z * c.factor};
    // The wind argument is ignored while shear is on.
    expect_near(accel(sheared, {0, c.y, 0}, velocity, {99, 99, 99}),
                accel(plain, {0, c.y, 0}, velocity, scaled), 1e-9, c.model);
  }
}

TEST(ForceModel, WindSegmentsByRange) {
  TrajectorySolver segmented = make_solver(BallisticInputs{});
  segmented.set_wind_segments({{36, 90, 300, 0}, {18, 270, 100, 1}});
  const TrajectorySolver plain = make_solver(BallisticInputs{});
  const Vector3 velocity{700, 0, 0};
  const Vector3 ignored{50, 50, 50};
  // From the cases, the first listed band serves x = 50, the second serves from x = 100, and at
  // 300 m no band applies and the air is calm; the wind argument is replaced in every case.
  expect_near(accel(segmented, {50, 0, 0}, velocity, ignored),
              accel(plain, {50, 0, 0}, velocity, {0, 1, 5}), 1e-9, "first band");
  expect_near(accel(segmented, {100, 0, 0}, velocity, ignored),
              accel(plain, {100, 0, 0}, velocity, {0, 0, -10}), 1e-9, "second band from 100 m");
  expect_near(accel(segmented, {300, 0, 0}, velocity, ignored),
              accel(plain, {300, 0, 0}, velocity, {}), 1e-12, "calm beyond the last band");
}

TEST(ForceModel, InclinedShotRotatesWindAndGravity) {
  // A 30° incline and an 8 m/s headwind.
  const double alpha = std::numbers::pi / 6, s = 8.0;
  BallisticInputs up;
  up.shooting_angle = alpha;
  const TrajectorySolver inclined = make_solver(up);
  const TrajectorySolver level = make_solver(BallisticInputs{});
  const Vector3 velocity{750, 3, -2};
  // A headwind of s: (−s, 0, 0) level; (−s·cos 30°, +s·sin 30°, 0) in the
  // inclined frame. At the muzzle both shots are at the station altitude.
  const Vector3 drag_inclined = accel(inclined, {0, 0, 0}, velocity, {-s, 0, 0}) -
                                Vector3{-kG * std::sin(alpha), -kG * std::cos(alpha), 0};
  const Vector3 drag_level =
      accel(level, {0, 0, 0}, velocity, {-s * std::cos(alpha), s * std::sin(alpha), 0}) -
      Vector3{0, -kG, 0};
  // Subtracting each frame's gravity leaves the drag alone, which must agree once the same
  // headwind is written in each frame.
  expect_near(drag_inclined, drag_level, 1e-9);
}

TEST(ForceModel, BallisticCoefficientSources) {
  struct Case {
    double speed_fps;
    double bc;
  };
  // With bands of 2000–3000 fps at 0.5 and 1000–1500 fps at 0.4 and a record BC of 0.45, speeds
  // above the top band take 0.5 and speeds below the bottom band take 0.4; 1800 fps, in the gap,
  // falls back to 0.45.
  const Case cases[] = {{3200, 0.5}, {2500, 0.5}, {1800, 0.45}, {1200, 0.4}, {800, 0.4}};
  BallisticInputs banded;
  banded.bc_value = 0.45;
  banded.use_bc_segments = true;
  banded.bc_segments = std::vector<BcSegment>{{2000, 3000, 0.5}, {1000, 1500, 0.4}};
  const TrajectorySolver banded_solver = make_solver(banded);
  for (const Case& c : cases) {
    BallisticInputs plain;
    plain.bc_value = c.bc;
    const Vector3 velocity{c.speed_fps / kFps, 0, 0};
    EXPECT_EQ(accel(banded_solver, {0, 0, 0}, velocity), accel(make_solver(plain), {0, 0, 0}, velocity))
        << c.speed_fps;
  }
  // Segments are ignored unless switched on.
  banded.use_bc_segments = false;
  BallisticInputs plain;
  plain.bc_value = 0.45;
  EXPECT_EQ(accel(make_solver(banded), {0, 0, 0}, {300, 0, 0}),
            accel(make_solver(plain), {0, 0, 0}, {300, 0, 0}));

  // A BC that is zero or not a number becomes 1e-6, never a division by 0.
  for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
    BallisticInputs in;
    in.bc_value = bad;
    BallisticInputs tiny;
    tiny.bc_value = 1e-6;
    // Zero, −1 and NaN all give exactly the result of a BC of 1e-6.
    EXPECT_EQ(accel(make_solver(in), {0, 0, 0}, {300, 0, 0}),
              accel(make_solver(tiny), {0, 0, 0}, {300, 0, 0}));
  }
}

TEST(ForceModel, BcByMachNumber) {
  const auto [density, sound] = atmosphere::calculate_atmosphere(15, 1013.25, 50);
  (void)density;
  BallisticInputs in;
  in.bc_mach_table = std::vector<engine::MachBcPoint>{{1.0, 0.4}, {2.0, 0.6}, {3.0, 0.5}};
  BallisticInputs shuffled = in;
  // The shuffled copy gives the same results, so the points are ordered by Mach before use.
  shuffled.bc_mach_table = std::vector<engine::MachBcPoint>{{3.0, 0.5}, {1.0, 0.4}, {2.0, 0.6}};
  struct Case {
    double mach, bc;
  };
  // 1.5 lies halfway between 0.4 and 0.6, giving 0.5, and 2.5 halfway between 0.6 and 0.5, giving
  // 0.55; 0.5 and 4.0 are held at the end values.
  const Case cases[] = {{0.5, 0.4}, {1.5, 0.5}, {2.5, 0.55}, {4.0, 0.5}, {2.0, 0.6}};
  for (const Case& c : cases) {
    BallisticInputs plain;
    plain.bc_value = c.bc;
    const Vector3 velocity{c.mach * sound, 0, 0};
    const Vector3 want = accel(make_solver(plain), {0, 0, 0}, velocity);
    expect_near(accel(make_solver(in), {0, 0, 0}, velocity), want, 1e-9);
    expect_near(accel(make_solver(shuffled), {0, 0, 0}, velocity), want, 1e-9);
  }
  BallisticInputs single;
  single.bc_mach_table = std::vector<engine::MachBcPoint>{{1.0, 0.3}};
  BallisticInputs plain;
  plain.bc_value = 0.3;
  // A one-point table acts as a constant BC at any speed.
  EXPECT_EQ(accel(make_solver(single), {0, 0, 0}, {900, 0, 0}),
            accel(make_solver(plain), {0, 0, 0}, {900, 0, 0}));
}

TEST(ForceModel, ClusterBc) {
  // Arguments are BC, caliber in inches, mass in grains and speed in fps; 1.01 is the factor the
  // G7 comparison below scales by.
  EXPECT_DOUBLE_EQ(derivatives::cluster_bc_factor(0.25, 0.3, 150, 2750), 1.01);
  struct Case {
    double bc, caliber, grains, fps, factor;
  };
  // Each row is a bullet from the cluster noted beside it, at speeds that move the factor; a
  // negative speed still yields a factor, and a NaN speed gives 0.94.
  const Case cases[] = {
      {0.25, 0.3, 150, 4000, 1.00},  {0.25, 0.3, 150, 1100, 1.04},   // cluster 0
      {0.5, 0.375, 450, 2250, 0.995},                                  // cluster 3
      {0.08, 0.308, 175, 1000, 1.40}, {0.08, 0.308, 175, -5, 1.14},    // cluster 1
      {0.2, 0.224, 55, 1350, 0.9975},                                  // cluster 2
      {0.25, 0.3, 150, std::numeric_limits<double>::quiet_NaN(), 0.94},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(derivatives::cluster_bc_factor(c.bc, c.caliber, c.grains, c.fps), c.factor, 1e-12)
        << c.fps;

  BallisticInputs in;
  in.bc_value = 0.25;
  in.bullet_diameter = 0.3 * 0.0254;
  in.bullet_mass = 150 * 6.479891e-5;
  in.use_cluster_bc = true;
  BallisticInputs unclustered = in;
  unclustered.use_cluster_bc = false;
  const Vector3 velocity{2750 / kFps, 0, 0};
  EXPECT_EQ(accel(make_solver(in), {0, 0, 0}, velocity),
            accel(make_solver(unclustered), {0, 0, 0}, velocity));  // G1: no effect
  in.drag_model = unclustered.drag_model = DragModel::G7;
  BallisticInputs scaled = unclustered;
  // For G7 the factor multiplies the BC: 0.25 × 1.01.
  scaled.bc_value = 0.25 * 1.01;
  expect_near(accel(make_solver(in), {0, 0, 0}, velocity),
              accel(make_solver(scaled), {0, 0, 0}, velocity), 1e-9);
}

TEST(ForceModel, CustomCurveDividesBySectionalDensity) {
  BallisticInputs in;
  in.bullet_diameter = 0.308 * 0.0254;
  in.bullet_mass = 175 * 6.479891e-5;
  in.custom_drag_table = flat_curve(0.3);
  const TrajectorySolver solver = make_solver(in);
  // Sectional density in lb/in², with 7000 grains to the pound: 175 / 7000 / 0.308² = 0.025 /
  // 0.094864 ≈ 0.2635.
  EXPECT_NEAR(solver.inputs.custom_drag_denominator(0.9), 175.0 / 7000 / (0.308 * 0.308), 1e-12);
  EXPECT_NEAR(solver.inputs.custom_drag_denominator(0.9), 0.2635, 1e-4);
  const auto [density, sound] = atmosphere::calculate_atmosphere(15, 1013.25, 50);
  (void)sound;
  const double v_fps = 700 * kFps;
  const double want = v_fps * v_fps * 0.3 * 2.08551e-4 * (density / 1.225) /
                      (175.0 / 7000 / (0.308 * 0.308)) * 0.3048;
  // With a custom curve the record's BC plays no part: 0.1, 0 and 5 all give the same drag.
  for (double bc : {0.1, 0.0, 5.0}) {
    TrajectorySolver s = solver;
    s.inputs.bc_value = bc;
    EXPECT_NEAR(accel(s, {0, 0, 0}, {700, 0, 0}).x, -want, 1e-9);
  }
}

TEST(ForceModel, CustomCurveFallbackWarnsOnce) {
  BallisticInputs in;
  in.caliber_inches = 0;
  in.bullet_diameter = 0;
  ::testing::internal::CaptureStderr();
  // With neither mass nor diameter the denominator falls back to the BC passed in, and the
  // captured text holds one warning for the two calls.
  EXPECT_EQ(in.custom_drag_denominator(0.42), 0.42);
  EXPECT_EQ(in.custom_drag_denominator(0.43), 0.43);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "Warning: custom drag table active but bullet mass/diameter are unavailable; falling "
            "back to bc_value for the retardation denominator\n");
  // Either value alone is enough to fall back from.
  BallisticInputs from_diameter;
  from_diameter.caliber_inches = 0;
  // A zero caliber still leaves the record's bullet_diameter, so the sectional density comes from
  // it and the default mass instead of falling back.
  EXPECT_NEAR(from_diameter.custom_drag_denominator(1), 154.32358352941432 / 7000 / 0.09, 1e-9);
}

TEST(ForceModel, AirAtTheProjectileFollowsTheStandardLapseRates) {
  // With a flat curve and a custom denominator the drag is proportional to
  // the density at the projectile; starting from the standard values at the
  // station, the walk must reproduce the standard atmosphere at the
  // projectile's height, across layer boundaries in both directions (to the
  // rounding of the table's base pressures).
  struct Case {
    double station_m, projectile_y;
  };
  // Stations from sea level to 60 km with the projectile above or below them, so the walk crosses
  // layer boundaries both upward and downward.
  const Case cases[] = {{0, 1000}, {0, -300}, {10000, 2000}, {12000, -2000}, {30000, 25000},
                        {60000, -15000}, {500, 0}};
  for (const Case& c : cases) {
    BallisticInputs in;
    in.custom_drag_table = flat_curve(0.3);
    const auto station = atmosphere::standard_atmosphere_at(c.station_m);
    const auto top = atmosphere::standard_atmosphere_at(c.station_m + c.projectile_y);
    // The station gets the standard temperature and pressure of its own height, with 0 % humidity.
    engine::AtmosphericConditions air{station.temperature_k - 273.15, station.pressure_pa / 100,
                                       0, c.station_m};
    const TrajectorySolver solver = make_solver(in, testing::calm_wind(), air, true);
    const double at_station = accel(solver, {0, 0, 0}, {700, 0, 0}).x;
    const double at_height = accel(solver, {0, c.projectile_y, 0}, {700, 0, 0}).x;
    // Ideal-gas density ratio: the pressure ratio times the inverse temperature ratio; the 5e-5
    // relative tolerance covers the rounded base pressures.
    const double want_ratio = (top.pressure_pa / station.pressure_pa) *
                              (station.temperature_k / top.temperature_k);
    EXPECT_NEAR(at_height / at_station, want_ratio, 5e-5 * want_ratio) << c.station_m;
  }

  // An altitude that is not finite makes the acceleration NaN.
  engine::AtmosphericConditions broken = testing::standard_atmosphere();
  broken.altitude = std::numeric_limits<double>::infinity();
  const Vector3 a = accel(make_solver(BallisticInputs{}, testing::calm_wind(), broken, true),
                          {0, 0, 0}, {700, 0, 0});
  EXPECT_TRUE(std::isnan(a.x));
}

TEST(ForceModel, WeatherZonesReplaceTheStationAir) {
  TrajectorySolver zoned = make_solver(BallisticInputs{});
  // From the cases, x below 200 reads the first zone and x from 200 on, 900 included, reads the
  // second; that zone's air then acts as station air at altitude 0.
  zoned.weather_zones = std::vector<WeatherZone>{{30, 950, 80, 200}, {-10, 1030, 10, 500}};
  struct Case {
    double x;
    WeatherZone air;
  };
  const Case cases[] = {{0, {30, 950, 80, 0}}, {199, {30, 950, 80, 0}},
                        {200, {-10, 1030, 10, 0}}, {900, {-10, 1030, 10, 0}}};
  for (const Case& c : cases) {
    const TrajectorySolver station = make_solver(
        BallisticInputs{}, testing::calm_wind(),
        {c.air.temperature_c, c.air.pressure_hpa, c.air.humidity_percent, 0}, true);
    expect_near(accel(zoned, {c.x, 0, 0}, {700, 0, 0}), accel(station, {c.x, 0, 0}, {700, 0, 0}),
                1e-9);
  }
  // An empty zone list gives the air of 15 °C, 1013.25 hPa and 0 % humidity at altitude 0.
  zoned.weather_zones = std::vector<WeatherZone>{};
  const TrajectorySolver empty_zone_air =
      make_solver(BallisticInputs{}, testing::calm_wind(), {15, 1013.25, 0, 0}, true);
  expect_near(accel(zoned, {0, 0, 0}, {700, 0, 0}), accel(empty_zone_air, {0, 0, 0}, {700, 0, 0}),
              1e-9);
}

TEST(ForceModel, Coriolis) {
  constexpr double omega = 7.2921159e-5;
  struct Case {
    double latitude_deg, azimuth_rad;
    Vector3 velocity;
    Vector3 coriolis;
  };
  const double v = 800;
  // The Coriolis term is 2ω × v in the shot frame: a northward shot at the equator gets nothing,
  // an eastward one is lifted by 2ωv, and at the poles the sideways push is ±2ωv.
  const Case cases[] = {
      {0, 0, {v, 0, 0}, {0, 0, 0}},                                 // north at the equator
      {0, std::numbers::pi / 2, {v, 0, 0}, {0, 2 * omega * v, 0}},  // east: lifts
      {90, 0, {v, 0, 0}, {0, 0, 2 * omega * v}},                    // north pole: to the right
      {-90, 0, {v, 0, 0}, {0, 0, -2 * omega * v}},
  };
  for (const Case& c : cases) {
    BallisticInputs in;
    in.enable_coriolis = true;
    in.latitude = c.latitude_deg;
    in.shot_azimuth = c.azimuth_rad;
    const Vector3 with = accel(make_solver(in), {0, 0, 0}, c.velocity);
    const Vector3 without = accel(make_solver(BallisticInputs{}), {0, 0, 0}, c.velocity);
    expect_near(with - without, c.coriolis, 1e-12);
  }
  // Without a latitude Coriolis is off even when enabled.
  BallisticInputs no_latitude;
  no_latitude.enable_coriolis = true;
  EXPECT_EQ(accel(make_solver(no_latitude), {0, 0, 0}, {v, 0, 0}),
            accel(make_solver(BallisticInputs{}), {0, 0, 0}, {v, 0, 0}));
}

TEST(ForceModel, MagnusFromTheYawOfRepose) {
  BallisticInputs in = testing::g7_308_175gr();
  in.enable_magnus = true;
  BallisticInputs off = testing::g7_308_175gr();
  const Vector3 velocity{700, 0, 0};
  // The Magnus term is isolated as the difference between solvers with and without enable_magnus.
  const Vector3 magnus = accel(make_solver(in), {0, 0, 0}, velocity) -
                         accel(make_solver(off), {0, 0, 0}, velocity);
  // Level flight: gravity across the path points down; right-hand twist
  // takes that direction.
  EXPECT_LT(magnus.y, 0);
  EXPECT_NEAR(magnus.x, 0, 1e-12);
  EXPECT_NEAR(magnus.z, 0, 1e-12);
  // Left-hand twist keeps the size of the force and flips its direction.
  in.twist_right = false;
  const Vector3 left = accel(make_solver(in), {0, 0, 0}, velocity) -
                       accel(make_solver(off), {0, 0, 0}, velocity);
  EXPECT_NEAR(left.y, -magnus.y, 1e-12);

  // Spin drift switched on, no twist, or no diameter: no Magnus force.
  BallisticInputs with_drift = in;
  with_drift.enable_spin_drift = true;
  BallisticInputs no_twist = in;
  no_twist.twist_rate = 0;
  // With spin drift on, or a zero twist rate, the Magnus switch changes nothing.
  for (const BallisticInputs& b : {with_drift, no_twist}) {
    BallisticInputs reference = b;
    reference.enable_magnus = false;
    EXPECT_EQ(accel(make_solver(b), {0, 0, 0}, velocity),
              accel(make_solver(reference), {0, 0, 0}, velocity));
  }
}

TEST(ForceModel, MagnusDirection) {
  const Vector3 down{0, -kG, 0};
  // The direction is the unit vector of gravity's part across the path, negated for left twist; it
  // is empty for zero velocity, velocity along gravity or a non-finite input.
  EXPECT_EQ(derivatives::yaw_of_repose_magnus_direction({800, 0, 0}, down, true), (Vector3{0, -1, 0}));
  EXPECT_EQ(derivatives::yaw_of_repose_magnus_direction({800, 0, 0}, down, false), (Vector3{0, 1, 0}));
  EXPECT_FALSE(derivatives::yaw_of_repose_magnus_direction({0, 0, 0}, down, true));
  EXPECT_FALSE(derivatives::yaw_of_repose_magnus_direction({0, 5, 0}, down, true));  // along gravity
  EXPECT_FALSE(derivatives::yaw_of_repose_magnus_direction(
      {std::numeric_limits<double>::infinity(), 0, 0}, down, true));
}

}  // namespace
namespace {

TEST(ForceModel, RecordEditedAfterConstructionIsHonoured) {
  // The solver caches geometry constants when it is built; edits made to
  // the record or atmosphere afterwards must still take effect.
  BallisticInputs in;
  in.enable_coriolis = true;
  in.latitude = 45;
  TrajectorySolver edited = make_solver(in);
  edited.inputs.shooting_angle = 0.2;
  edited.inputs.latitude = -30;
  edited.inputs.shot_azimuth = 2.0;
  edited.atmosphere.altitude = 800;
  BallisticInputs fresh_inputs = in;
  fresh_inputs.shooting_angle = 0.2;
  fresh_inputs.latitude = -30;
  fresh_inputs.shot_azimuth = 2.0;
  engine::AtmosphericConditions air = testing::standard_atmosphere();
  air.altitude = 800;
  const TrajectorySolver fresh = make_solver(fresh_inputs, testing::calm_wind(), air);
  // Both solvers get the fresh solver's station air, so any difference can only come from what
  // each solver reads from its record.
  const derivatives::StationAir station = testing::station_air_of(fresh);
  for (Vector3 position : {Vector3{0, 0, 0}, Vector3{300, 2, 0}}) {
    EXPECT_EQ(edited.calculate_acceleration(position, {700, 10, 3}, {1, 0, 2}, station),
              fresh.calculate_acceleration(position, {700, 10, 3}, {1, 0, 2}, station));
  }
  // Clearing the latitude afterwards must switch Coriolis off on the edited solver, just as on a
  // freshly built one.
  edited.inputs.latitude.reset();
  fresh_inputs.latitude.reset();
  const TrajectorySolver fresh_without = make_solver(fresh_inputs, testing::calm_wind(), air);
  EXPECT_EQ(edited.calculate_acceleration({0, 0, 0}, {700, 10, 3}, {}, station),
            fresh_without.calculate_acceleration({0, 0, 0}, {700, 10, 3}, {}, station));
}

}  // namespace
}  // namespace orvane::engine
