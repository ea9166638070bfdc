/*
 * Checks what building a TrajectorySolver derives from its inputs, and the station air functions
 * involved. make_solver constructs the solver; the tests read back the recomputed caliber and
 * weight, the default limits, the inertia estimates and the muzzle velocity after the powder
 * temperature model. The atmosphere tests call the resolve, standard-atmosphere and density
 * functions directly. The last test shows the solver resolving station temperature and pressure
 * unless its fourth argument marks them as already resolved.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "support/engine_fixtures.h"

namespace orvane::engine {
namespace {

using testing::make_solver;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// caliber_inches and weight_grains are rebuilt from the SI diameter and mass, overwriting the 99s:
// 0.308·0.0254 m gives back 0.308 in, and 175 grains at 6.479891e-5 kg each give back 175.
TEST(SolverConstruction, DefaultsAndRecomputedCaliberAndWeight) {
  BallisticInputs in;
  in.bullet_diameter = 0.308 * 0.0254;
  in.bullet_mass = 175 * 6.479891e-5;
  in.caliber_inches = 99;
  in.weight_grains = 99;
  in.use_cluster_bc = true;
  const TrajectorySolver solver = make_solver(in);
  EXPECT_NEAR(solver.inputs.caliber_inches, 0.308, 1e-12);
  EXPECT_NEAR(solver.inputs.weight_grains, 175, 1e-9);
  EXPECT_EQ(solver.max_range, 1000.0);
  EXPECT_EQ(solver.time_step, 0.001);
  EXPECT_EQ(solver.max_points, 250000u);
  EXPECT_FALSE(solver.wind_sock || solver.weather_zones);
  EXPECT_TRUE(solver.use_cluster_bc);
  EXPECT_FALSE(solver.station_conditions_resolved);
  EXPECT_TRUE(testing::make_solver(in, testing::calm_wind(), testing::standard_atmosphere(), true)
                  .station_conditions_resolved);

  // Non-finite inputs are stored, not refused.
  in.bullet_diameter = kNaN;
  EXPECT_TRUE(std::isnan(make_solver(in).inputs.caliber_inches));
}

TEST(SolverConstruction, InertiaEstimates) {
  const TrajectorySolver solver = make_solver(BallisticInputs{});
  const double r = 0.00762 / 2;
  EXPECT_DOUBLE_EQ(solver.axial_inertia, 0.4 * 0.01 * r * r);
  const double length = 0.02885270820745592;
  EXPECT_DOUBLE_EQ(solver.transverse_inertia, 0.85 * 0.01 * (length * length + 3 * r * r) / 12);

  // A zero mass or a NaN length yields zero for both inertias instead of a non-finite value.
  BallisticInputs no_mass;
  no_mass.bullet_mass = 0;
  BallisticInputs nan_length;
  nan_length.bullet_length = kNaN;
  for (const BallisticInputs& in : {no_mass, nan_length}) {
    const TrajectorySolver s = make_solver(in);
    EXPECT_EQ(s.axial_inertia, 0.0);
    EXPECT_EQ(s.transverse_inertia, 0.0);
  }
}

double muzzle_velocity_after_powder_model(const BallisticInputs& in) {
  return make_solver(in).inputs.muzzle_velocity;
}

// Interpolates linearly along the curve: 10 lies halfway between -10 and 30, so 780 + (820 -
// 780)/2 = 800. Outside the curve, the end velocities hold.
TEST(SolverConstruction, PowderCurve) {
  BallisticInputs in;
  in.powder_temp_curve = std::vector<PowderCurvePoint>{{-10, 780}, {30, 820}};
  in.temperature = 10;
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 800);
  in.powder_temp = 50;  // beyond the last point
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 820);
  in.powder_temp = -40;
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 780);
  in.powder_temp = kNaN;  // unreadable temperature: the last point
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 820);

  // Out of order gives the same velocity and leaves the stored curve alone.
  in.powder_temp = 20;
  // The curve is sorted on a copy: the reversed curve gives the same velocity at 20 (780 +
  // 30/40·40 = 810), while the stored curve still starts at 30.
  const double in_order = muzzle_velocity_after_powder_model(in);
  in.powder_temp_curve = std::vector<PowderCurvePoint>{{30, 820}, {-10, 780}};
  const TrajectorySolver reversed = make_solver(in);
  EXPECT_DOUBLE_EQ(reversed.inputs.muzzle_velocity, in_order);
  EXPECT_EQ(reversed.inputs.powder_temp_curve->front().temperature_c, 30);

  // The curve wins over the linear model.
  in.use_powder_sensitivity = true;
  in.powder_temp_sensitivity = 100;
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), in_order);

  // One point: that velocity everywhere.
  in.powder_temp_curve = std::vector<PowderCurvePoint>{{0, 777}};
  for (double t : {-50.0, 0.0, 50.0}) {
    in.powder_temp = t;
    EXPECT_EQ(muzzle_velocity_after_powder_model(in), 777);
  }

  // Equal neighbouring temperatures take the upper point; a NaN point sorts
  // without crashing.
  in.powder_temp = 10;
  in.powder_temp_curve = std::vector<PowderCurvePoint>{{0, 790}, {10, 800}, {10, 810}, {20, 830}};
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 800);
  in.powder_temp_curve = std::vector<PowderCurvePoint>{{20, 830}, {kNaN, 1}, {0, 790}};
  (void)muzzle_velocity_after_powder_model(in);

  // An empty curve changes nothing, and switches the linear model off too.
  in.powder_temp_curve = std::vector<PowderCurvePoint>{};
  EXPECT_EQ(muzzle_velocity_after_powder_model(in), 800);
}

TEST(SolverConstruction, LinearPowderSensitivityReadsAirTemperature) {
  BallisticInputs in;
  in.use_powder_sensitivity = true;
  in.temperature = 25;
  in.powder_reference_temp = 15;
  in.powder_temp_sensitivity = 0.5;
  in.powder_temp = -40;  // not read by the linear model
  // 25 - 15 = 10 degrees above the reference at 0.5 each adds 5, so 800 becomes 805.
  EXPECT_DOUBLE_EQ(muzzle_velocity_after_powder_model(in), 805);
}

TEST(StationAtmosphere, ResolveStationConditions) {
  struct Case {
    double t, p, altitude, want_t, want_p, tolerance;
  };
  // Temperature follows the 0.0065 per metre lapse, 15 - 0.0065·1500 = 5.25 and 15 + 0.0065·200 =
  // 16.3, but only when the given value is near 15: 14.95 is replaced, 15.2 is kept. Pressure
  // 1013.25 is replaced, 1000 is kept, and altitudes of 0.5 and 1.0 m change neither value.
  const Case cases[] = {
      {15, 1013.25, 1500, 5.25, 845.6, 0.01},
      {15.2, 1013.25, 1500, 15.2, 845.6, 0.01},
      {15, 1013.25, 0.5, 15, 1013.25, 0},
      {15, 1013.25, -200, 16.3, 1037.5, 0.05},
      {14.95, 1000, 3000, -4.5, 1000, 0.01},
      {15, 1013.25, 1.0, 15, 1013.25, 0},
  };
  for (const Case& c : cases) {
    const auto [t, p] = atmosphere::resolve_station_conditions(c.t, c.p, c.altitude);
    EXPECT_NEAR(t, c.want_t, c.tolerance) << c.altitude;
    EXPECT_NEAR(p, c.want_p, c.tolerance) << c.altitude;
  }
  // Clamped to the table's range; far above, layer 6.
  const auto [t_high, p_high] = atmosphere::resolve_station_conditions(15, 1013.25, 200000);
  EXPECT_TRUE(std::isfinite(t_high) && std::isfinite(p_high));
  EXPECT_LT(p_high, 0.01);
}

TEST(StationAtmosphere, StandardAtmosphereByLayer) {
  const auto sea = atmosphere::standard_atmosphere_at(0);
  EXPECT_EQ(sea.temperature_k, 288.15);
  EXPECT_EQ(sea.pressure_pa, 101325);
  const auto tropopause = atmosphere::standard_atmosphere_at(11019.1);  // geopotential ~11000 m
  EXPECT_NEAR(tropopause.temperature_k, 216.65, 1e-3);
  EXPECT_NEAR(tropopause.pressure_pa, 22632.1, 1.0);
  // -1000 m geometric is about -1000.157 m geopotential, and the temperature rises by 0.0065 for
  // each metre of that.
  const auto low = atmosphere::standard_atmosphere_at(-1000);
  EXPECT_NEAR(low.temperature_k, 288.15 + 0.0065 * 1000.157, 0.001);
  EXPECT_GT(low.pressure_pa, 101325);
}

TEST(StationAtmosphere, DensityAndSpeedOfSound) {
  // At the same temperature and pressure, air at 50 % humidity is lighter than dry air and carries
  // sound faster: 1.2216 vs 1.2255 kg/m³, and 340.75 vs 340.29 m/s.
  const auto [density, sound] = atmosphere::calculate_atmosphere(15, 1013.25, 50);
  EXPECT_NEAR(density, 1.2216, 5e-5);
  EXPECT_NEAR(sound, 340.75, 5e-3);
  const auto [dry_density, dry_sound] = atmosphere::calculate_atmosphere(15, 1013.25, 0);
  EXPECT_NEAR(dry_density, 1.2255, 5e-5);
  EXPECT_NEAR(dry_sound, 340.29, 5e-3);
  // Humidity is clamped to [0, 100].
  EXPECT_EQ(atmosphere::calculate_atmosphere(20, 1000, 150), atmosphere::calculate_atmosphere(20, 1000, 100));
  EXPECT_EQ(atmosphere::calculate_atmosphere(20, 1000, -5), atmosphere::calculate_atmosphere(20, 1000, 0));
  // Zero pressure stays finite.
  const auto [vacuum_density, vacuum_sound] = atmosphere::calculate_atmosphere(15, 0, 50);
  EXPECT_TRUE(std::isfinite(vacuum_density) && std::isfinite(vacuum_sound));
}

TEST(StationAtmosphere, SolverResolvesUnlessTold) {
  engine::AtmosphericConditions high = testing::standard_atmosphere();
  high.altitude = 1500;
  const auto [t, p] = make_solver(BallisticInputs{}, testing::calm_wind(), high).station_temperature_pressure();
  EXPECT_NEAR(t, 5.25, 0.01);
  EXPECT_NEAR(p, 845.6, 0.01);
  // With the fourth argument set, the 15 and 1013.25 given at 1500 m are kept instead of becoming
  // 5.25 and 845.6.
  const auto [t_kept, p_kept] =
      make_solver(BallisticInputs{}, testing::calm_wind(), high, true).station_temperature_pressure();
  EXPECT_EQ(t_kept, 15);
  EXPECT_EQ(p_kept, 1013.25);
}

}  // namespace
}  // namespace orvane::engine
