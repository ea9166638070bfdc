// Input resolution of the trajectory command: sources, priorities and the
// rule that a typed option always counts as given.
#include "commands/trajectory/trajectory_inputs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/text_format.h"
#include "commands/trajectory/trajectory_auto_zero.h"
#include "commands/trajectory/trajectory_segments.h"

namespace orvane::commands {
namespace {

// A record as the parser leaves it when nothing is typed but mass and
// diameter.
Trajectory defaults() {
  // Nothing is recorded in typed, so every value here counts as untyped and can be replaced by a
  // row or saved profile.
  Trajectory args;
  args.velocity_adjustment = 0.0;
  args.bc_adjustment = 1.0;
  args.drag_model = base::DragModelArg::G1;
  args.max_range = 1000.0;
  args.time_step = 0.001;
  args.humidity = 50.0;
  args.twist_right = true;
  args.sample_interval = 10.0;
  args.wind_shear_model = base::WindShearModelArg::PowerLaw;
  args.output = base::OutputFormat::Table;
  args.mass = 175.0;
  args.diameter = 0.308;
  return args;
}

// Marks an option id as typed. Resolution then keeps the command-line value even when it equals
// the default.
void type(Trajectory& args, std::string id) { args.typed.add(std::move(id)); }

// Builds a CSV row from a column-to-text map.
profiles::CsvRow row(std::map<std::string, std::string> values) {
  profiles::CsvRow r;
  r.values = std::move(values);
  return r;
}

// A saved profile with G7 drag, left twist and a 10-unit wind from 90.
profiles::ProfileData saved_g7() {
  profiles::ProfileData profile;
  profile.name = "g7rifle";
  profile.velocity = 2650.0;
  profile.bc = 0.25;
  profile.mass = 180.0;
  profile.diameter = 0.308;
  profile.drag_model = "G7";
  profile.twist_right = false;
  profile.wind_speed = 10.0;
  profile.wind_direction = 90.0;
  return profile;
}

// Records a failure with the error text if resolution fails. It then returns a default record so
// the test can go on.
ResolvedTrajectoryInputs resolve(const Trajectory& args, const TrajectorySources& sources,
                                 base::UnitSystem units = base::UnitSystem::Imperial) {
  auto resolved = resolve_trajectory_inputs(args, sources, units);
  EXPECT_TRUE(resolved) << (resolved ? "" : resolved.error().text());
  return resolved ? *resolved : ResolvedTrajectoryInputs{};
}

// Untyped humidity and altitude come from the location row, and drag model and twist from the
// saved profile. Once typed, the command-line values win even at their defaults: 50, 0, G1 and
// right twist.
TEST(TrajectoryInputs, TypedValuesBeatRowsAndSavedProfileWhateverTheirValue) {
  TrajectorySources sources;
  sources.location_row = row({{"HUMIDITY", "80"}, {"ALTITUDE", "1200"}});
  sources.saved_profile = saved_g7();
  Trajectory args = defaults();
  // Untyped: the location row and the saved profile apply.
  ResolvedTrajectoryInputs in = resolve(args, sources);
  EXPECT_EQ(in.humidity, 80.0);
  EXPECT_EQ(in.altitude, 1200.0);
  EXPECT_EQ(in.drag_model, base::DragModelArg::G7);
  EXPECT_FALSE(in.twist_right);
  // Typed with the default values: the command line wins.
  type(args, "humidity");
  type(args, "altitude");
  type(args, "drag_model");
  type(args, "twist_right");
  in = resolve(args, sources);
  EXPECT_EQ(in.humidity, 50.0);
  EXPECT_EQ(in.altitude, 0.0);
  EXPECT_EQ(in.drag_model, base::DragModelArg::G1);
  EXPECT_TRUE(in.twist_right);
}

// A typed BC of 0.3 keeps G1 and 0.3. With both velocity and BC untyped, velocity, BC and G7 all
// come from the saved profile.
TEST(TrajectoryInputs, SavedDragModelOnlyWithoutTypedVelocityOrBc) {
  TrajectorySources sources;
  sources.saved_profile = saved_g7();
  Trajectory args = defaults();
  args.bc = 0.3;
  EXPECT_EQ(resolve(args, sources).drag_model, base::DragModelArg::G1);
  EXPECT_EQ(resolve(args, sources).bc, 0.3);
  args.bc.reset();
  const auto in = resolve(args, sources);
  EXPECT_EQ(in.drag_model, base::DragModelArg::G7);
  EXPECT_EQ(in.velocity, 2650.0);
  EXPECT_EQ(in.bc, 0.25);
}

// 2800 ft/s × 0.3048 = 853.44 m/s.
TEST(TrajectoryInputs, DefaultVelocityIs2800FeetPerSecondInBothSystems) {
  Trajectory args = defaults();
  EXPECT_EQ(resolve(args, {}).velocity, 2800.0);
  EXPECT_EQ(resolve(args, {}, base::UnitSystem::Metric).velocity, 853.44);
  EXPECT_EQ(resolve(args, {}).bc, 0.5);
  // A profile row velocity of 0 or not a number falls through.
  TrajectorySources sources;
  // VELOCITY 0 and MV "fast" are both skipped, so the default stands until the saved profile gives
  // 2650.
  sources.profile_row = row({{"VELOCITY", "0"}, {"MV", "fast"}});
  EXPECT_EQ(resolve(args, sources).velocity, 2800.0);
  sources.saved_profile = saved_g7();
  EXPECT_EQ(resolve(args, sources).velocity, 2650.0);
  // A MUZZLE_VELOCITY column beats the saved profile, so the profile row ranks above it. VEL_ADJ
  // and BC_ADJ fill the adjustments.
  sources.profile_row = row({{"MUZZLE_VELOCITY", "2710"}, {"VEL_ADJ", "-15"}, {"BC_ADJ", "0.98"}});
  const auto in = resolve(args, sources);
  EXPECT_EQ(in.velocity, 2710.0);
  EXPECT_EQ(in.velocity_adjustment, -15.0);
  EXPECT_EQ(in.bc_adjustment, 0.98);
}

// A saved wind speed brings its 90° direction over the row's 45°, though a typed direction beats
// both. Without a saved speed, the speed is 0 and the row's direction applies.
TEST(TrajectoryInputs, SavedWindSpeedKeepsItsDirection) {
  TrajectorySources sources;
  sources.saved_profile = saved_g7();
  sources.location_row = row({{"WIND_DIR", "45"}});
  Trajectory args = defaults();
  auto in = resolve(args, sources);
  EXPECT_EQ(in.wind_speed, 10.0);
  EXPECT_EQ(in.wind_direction, 90.0);
  args.wind_direction = 0.0;
  type(args, "wind_direction");
  EXPECT_EQ(resolve(args, sources).wind_direction, 0.0);
  // Without a saved wind speed the location row's direction applies.
  sources.saved_profile->wind_speed.reset();
  args = defaults();
  in = resolve(args, sources);
  EXPECT_EQ(in.wind_speed, 0.0);
  EXPECT_EQ(in.wind_direction, 45.0);
}

// Untyped defaults of 59 °F and 29.92 inHg are flagged as not supplied. Values from rows are
// flagged as supplied. ZERO_TEMP and ZERO_ALT in the profile row fill temperature and altitude.
TEST(TrajectoryInputs, StationValuesRememberWhetherTheyWereSupplied) {
  Trajectory args = defaults();
  auto in = resolve(args, {});
  EXPECT_EQ(in.temperature, 59.0);
  EXPECT_FALSE(in.temperature_supplied);
  EXPECT_EQ(in.pressure, 29.92);
  EXPECT_FALSE(in.pressure_supplied);

  TrajectorySources sources;
  sources.profile_row = row({{"ZERO_TEMP", "40"}, {"ZERO_ALT", "300"}});
  sources.location_row = row({{"PRESSURE", "25.5"}});
  in = resolve(args, sources);
  EXPECT_EQ(in.temperature, 40.0);
  EXPECT_TRUE(in.temperature_supplied);
  EXPECT_EQ(in.pressure, 25.5);
  EXPECT_TRUE(in.pressure_supplied);
  EXPECT_EQ(in.altitude, 300.0);

  // Row values pass the same range checks as the options; the refusal names
  // the column and the row, not an option that was never typed.
  struct Refusal {
    profiles::CsvRow profile_row;
    profiles::CsvRow location_row;
    base::UnitSystem units;
    const char* message;
  };
  // The pressure column is read in the command's units: 1013 counts as inHg under imperial and is
  // refused.
  const Refusal refusals[] = {
      {{}, row({{"TEMPERATURE", "400"}}), base::UnitSystem::Imperial,
       "TEMPERATURE 400 F from the location row is out of range (expected ~-148..392 F for imperial units)"},
      {{}, row({{"TEMP", "-200"}}), base::UnitSystem::Metric,
       "TEMP -200 C from the location row is out of range (expected ~-100..200 C for metric units)"},
      {row({{"ZERO_TEMP", "500"}}), {}, base::UnitSystem::Imperial,
       "ZERO_TEMP 500 F from the profile row is out of range (expected ~-148..392 F for imperial units)"},
      {{}, row({{"PRESSURE(HPA OR INHG)", "1013"}}), base::UnitSystem::Imperial,
       "PRESSURE(HPA OR INHG) 1013 inHg from the location row is out of range (expected ~8..33 inHg for imperial "
       "units)"},
  };
  // Row refusals are not own-message errors; their text is the debug-quoted message.
  for (const Refusal& r : refusals) {
    TrajectorySources from_rows;
    from_rows.profile_row = r.profile_row;
    from_rows.location_row = r.location_row;
    auto refused = resolve_trajectory_inputs(args, from_rows, r.units);
    ASSERT_FALSE(refused) << r.message;
    EXPECT_FALSE(refused.error().is_own_message());
    EXPECT_EQ(refused.error().text(), base::debug_quote(r.message));
  }
  // A temperature present in args counts as supplied even though it equals the default and was
  // never passed to type.
  args.temperature = 59.0;
  in = resolve(args, {});
  EXPECT_TRUE(in.temperature_supplied);
}

// A missing mass is reported before an out-of-range temperature, then a missing diameter.
// Temperature is checked before pressure, and these range errors are debug-quoted.
TEST(TrajectoryInputs, StopsInTheOrderOfTheRules) {
  Trajectory args = defaults();
  args.mass.reset();
  args.temperature = 400.0;
  auto stopped = resolve_trajectory_inputs(args, {}, base::UnitSystem::Imperial);
  ASSERT_FALSE(stopped);
  EXPECT_TRUE(stopped.error().is_own_message());
  EXPECT_EQ(stopped.error().text(), "Error: --mass is required (or use --saved-profile)");

  args = defaults();
  args.diameter.reset();
  EXPECT_EQ(resolve_trajectory_inputs(args, {}, base::UnitSystem::Imperial).error().text(),
            "Error: --diameter is required (or use --saved-profile)");

  args = defaults();
  args.temperature = 400.0;
  args.pressure = 1013.0;
  stopped = resolve_trajectory_inputs(args, {}, base::UnitSystem::Imperial);
  EXPECT_FALSE(stopped.error().is_own_message());
  EXPECT_EQ(stopped.error().text(),
            base::debug_quote("--temperature 400 F is out of range (expected ~-148..392 F for imperial units)"));
  args.temperature.reset();
  EXPECT_EQ(resolve_trajectory_inputs(args, {}, base::UnitSystem::Imperial).error().text(),
            base::debug_quote("--pressure 1013 inHg is out of range (expected ~8..33 inHg for imperial units)"));
}

// In metric, the saved twist of 254 mm becomes 254 ÷ 25.4 = 10 in, and auto_zero fills the zero
// distance. The powder defaults show up in metric: (70 − 32) × 5/9 = 21.11 °C, and 1 ft/s per °F ×
// 0.3048 × 1.8 = 0.54864 m/s per °C.
TEST(TrajectoryInputs, SavedProfileFillsMassDiameterLengthSightAndTwist) {
  TrajectorySources sources;
  sources.saved_profile = saved_g7();
  sources.saved_profile->bullet_length = 33.0;
  sources.saved_profile->sight_height = 40.0;
  sources.saved_profile->twist_rate = 254.0;
  sources.saved_profile->shooting_angle = 5.0;
  sources.saved_profile->auto_zero = 100.0;
  Trajectory args = defaults();
  args.mass.reset();
  args.diameter.reset();
  const auto in = resolve(args, sources, base::UnitSystem::Metric);
  EXPECT_EQ(in.mass, 180.0);
  EXPECT_EQ(in.bullet_length, 33.0);
  EXPECT_EQ(in.sight_height, 40.0);
  EXPECT_EQ(in.twist_rate_inches, 10.0);
  EXPECT_EQ(in.shooting_angle, 5.0);
  EXPECT_EQ(in.zero_distance, 100.0);
  EXPECT_EQ(in.powder_reference_temp, 21.11111111111111);
  EXPECT_EQ(in.powder_temp_sensitivity, 0.54864);
}

// Points are checked in order, each one completely. So a bad form in point 1, or velocity 0 in
// point 1, is reported before a non-finite value later on. Tokens are trimmed before the message
// names them.
TEST(TrajectoryInputs, PowderCurveRefusesNonFiniteNumbers) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"40:2750,inf:2800", "invalid temperature 'inf' in --powder-temp-curve"},
      {"40:2750,nan:2800", "invalid temperature 'nan' in --powder-temp-curve"},
      {"40:2750, 70 : Infinity", "invalid velocity 'Infinity' in --powder-temp-curve"},
      {"40:-inf,70:2800", "invalid velocity '-inf' in --powder-temp-curve"},
      // Earlier faults are still reported first.
      {"70-2800,nan:1", "--powder-temp-curve point 1 '70-2800' must be TEMP:VELOCITY"},
      {"40:0,inf:1", "--powder-temp-curve velocity must be positive (got 0)"},
  };
  for (const auto& c : cases) {
    const auto curve = parse_finite_powder_temp_curve(c.text, base::UnitSystem::Imperial);
    ASSERT_FALSE(curve) << c.text;
    EXPECT_EQ(curve.error(), c.message) << c.text;
  }
  // An unsorted but finite curve is accepted with both points.
  const auto curve = parse_finite_powder_temp_curve("70:2800,40:2750", base::UnitSystem::Imperial);
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->size(), 2u);
}

// Metric bounds become fps: 450 ÷ 0.3048 ≈ 1476.38. Spaces around fields are trimmed. Refusals
// cover a wrong field count, a bad or non-finite field, VMIN not strictly below VMAX, and a BC
// that is not above 0.
TEST(BcSegmentText, ParsesAndRefusesWithTheOptionText) {
  const auto metric = parse_bc_segment("450:550:0.25", base::UnitSystem::Metric);
  ASSERT_TRUE(metric);
  EXPECT_DOUBLE_EQ(metric->velocity_min_fps, 1476.37795275);
  EXPECT_DOUBLE_EQ(metric->velocity_max_fps, 1804.46194225);
  const auto spaced = parse_bc_segment(" 1500 : 1800 : 0.25 ", base::UnitSystem::Imperial);
  ASSERT_TRUE(spaced);
  EXPECT_EQ(*spaced, (engine::BcSegment{1500, 1800, 0.25}));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"1500:1800", "--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got '1500:1800'"},
      {"1:2:3:4", "--bc-segment expects VMIN:VMAX:BC (e.g. 1500:1800:0.243), got '1:2:3:4'"},
      {"a:1800:0.2", "--bc-segment: invalid VMIN in 'a:1800:0.2'"},
      {"1500::0.2", "--bc-segment: invalid VMAX in '1500::0.2'"},
      {"1500:1800:x", "--bc-segment: invalid BC in '1500:1800:x'"},
      {"nan:1800:0.2", "--bc-segment: invalid VMIN in 'nan:1800:0.2'"},
      {"1500:inf:0.2", "--bc-segment: invalid VMAX in '1500:inf:0.2'"},
      {"1500:1800:NaN", "--bc-segment: invalid BC in '1500:1800:NaN'"},
      {"1800:1500:0.25", "--bc-segment: VMIN must be < VMAX in '1800:1500:0.25'"},
      {"1500:1500:0.25", "--bc-segment: VMIN must be < VMAX in '1500:1500:0.25'"},
      {"1500:1800:0", "--bc-segment: BC must be > 0 in '1500:1800:0'"},
  };
  for (const auto& c : cases) {
    const auto segment = parse_bc_segment(c.text, base::UnitSystem::Imperial);
    ASSERT_FALSE(segment) << c.text;
    EXPECT_EQ(segment.error(), c.message);
  }
}

// Priority: typed segment texts, then table segments, then saved profile bands, with the fastest
// band ending at 5001. Otherwise use_bc_segments is false and no segments are set, since the
// estimate flag is false here. A malformed text fails even with nothing else present.
TEST(BcSegmentChoice, ExplicitThenTableThenSavedBandsThenEstimate) {
  std::optional<profiles::ProfileData> saved = saved_g7();
  saved->bc_segments = std::vector<profiles::ProfileBcSegment>{{0.5, 800.0}};
  const std::optional<std::vector<engine::BcSegment>> table = std::vector<engine::BcSegment>{{500, 2600, 0.48}};
  const auto choose = [&](std::vector<std::string> texts,
                          const std::optional<std::vector<engine::BcSegment>>& table_segments,
                          const std::optional<profiles::ProfileData>& profile) {
    return resolve_trajectory_bc_segments(texts, table_segments, profile, false, base::DragModelArg::G1,
                                          0.5, 0.00782, 0.011, base::UnitSystem::Imperial);
  };
  auto chosen = choose({"1500:1800:0.2"}, table, saved);
  ASSERT_TRUE(chosen);
  EXPECT_TRUE(chosen->use_bc_segments);
  EXPECT_EQ(*chosen->segments, (std::vector<engine::BcSegment>{{1500, 1800, 0.2}}));
  chosen = choose({}, table, saved);
  EXPECT_TRUE(chosen->use_bc_segments);
  EXPECT_EQ(*chosen->segments, *table);
  chosen = choose({}, std::nullopt, saved);
  EXPECT_TRUE(chosen->use_bc_segments);
  EXPECT_EQ(chosen->segments->front().velocity_max_fps, 5001.0);
  chosen = choose({}, std::nullopt, std::nullopt);
  EXPECT_FALSE(chosen->use_bc_segments);
  EXPECT_FALSE(chosen->segments);
  EXPECT_FALSE(choose({"1:2"}, std::nullopt, std::nullopt));
}

// The untyped 29.92 inHg × 33.8639 ≈ 1013.2 hPa becomes about 843 hPa at 1524 m. An unsupplied 15
// °C becomes 15 − 6.5 × 1.524 = 5.094 °C. At 0 m that substitution leaves 15.
TEST(StationConditions, SuppliedValuesAreNeverReplacedByTheStandardAtmosphere) {
  // 59 °F typed at 5000 ft stays 15 °C; the untyped default pressure is
  // resolved at the station altitude.
  SuppliedStation station;
  station.temperature_c = 15.0;
  station.temperature_supplied = true;
  station.pressure_hpa = 29.92 * 33.8639;
  const auto [temperature, pressure] = final_station_conditions(station, 1524.0);
  EXPECT_EQ(temperature, 15.0);
  EXPECT_NEAR(pressure, 843.0, 1.0);
  station.temperature_supplied = false;
  EXPECT_NEAR(final_station_conditions(station, 1524.0).first, 5.094, 0.01);
  // At sea level nothing is substituted.
  EXPECT_EQ(final_station_conditions(station, 0.0).first, 15.0);
}

// The zero shares the flight's projectile, sight and powder; zero-day
// options replace only what they name, and nothing of the flight's aim,
// twist or effects reaches the zero.
TEST(ZeroDayShot, SharesTheShotsProjectileAndReplacesOnlyZeroDayValues) {
  TrajectoryConfig shot;
  shot.velocity = 800.0;
  shot.bc = 0.25;
  shot.mass = 0.0113;
  shot.diameter = 0.00782;
  shot.bullet_length = 0.031;
  shot.drag_model = base::DragModelArg::G7;
  shot.sight_height = 0.045;
  shot.bore_height = 1.2;
  shot.humidity = 40.0;
  shot.altitude = 300.0;
  shot.use_powder_sensitivity = true;
  shot.powder_temp_sensitivity = 1.0;  // ft/s per °F
  shot.powder_reference_temp = 70.0;   // °F
  shot.powder_temp = 30.0;
  shot.powder_temp_curve = std::vector<engine::PowderCurvePoint>{{0.0, 780.0}, {30.0, 800.0}};
  shot.use_cluster_bc = true;
  shot.twist_rate = 10.0;
  shot.latitude = 45.0;
  shot.cant = 3.0;
  shot.enable_spin_drift = true;
  shot.enable_coriolis = true;
  SuppliedStation station;
  station.temperature_c = 25.0;
  station.temperature_supplied = true;
  station.pressure_hpa = 950.0;
  station.pressure_supplied = true;
  const Trajectory args = defaults();

  // The flight record, built from the same config, is the reference the zero is compared against.
  const engine::BallisticInputs flight = trajectory_inputs_from_config(shot, 10.0);
  const engine::BallisticInputs zero = zero_day_shot(args, base::UnitSystem::Imperial, shot, station).inputs;
  EXPECT_EQ(zero.muzzle_velocity, flight.muzzle_velocity);
  EXPECT_EQ(zero.bullet_mass, flight.bullet_mass);
  EXPECT_EQ(zero.bullet_length, flight.bullet_length);
  EXPECT_EQ(zero.drag_model, engine::DragModel::G7);
  EXPECT_EQ(zero.sight_height, 0.045);
  EXPECT_EQ(zero.muzzle_height, 1.2);
  EXPECT_TRUE(zero.use_powder_sensitivity);
  EXPECT_EQ(zero.powder_temp_sensitivity, flight.powder_temp_sensitivity);
  EXPECT_EQ(zero.powder_reference_temp, flight.powder_reference_temp);
  EXPECT_EQ(zero.powder_temp, 30.0);
  EXPECT_TRUE(zero.powder_temp_curve);
  EXPECT_TRUE(zero.use_cluster_bc);
  EXPECT_EQ(zero.humidity, 40.0);
  EXPECT_EQ(zero.temperature, 25.0);
  // The zero gets ground threshold 0, default twist and latitude, no cant, and no spin drift or
  // Coriolis.
  EXPECT_EQ(zero.ground_threshold, 0.0);
  const engine::BallisticInputs defaults_record;
  EXPECT_EQ(zero.twist_rate, defaults_record.twist_rate);
  EXPECT_EQ(zero.latitude, defaults_record.latitude);
  EXPECT_EQ(zero.cant_angle, 0.0);
  EXPECT_FALSE(zero.enable_spin_drift);
  EXPECT_FALSE(zero.enable_coriolis);

  // A zero-day velocity (ft/s) was measured that day: no powder model.
  Trajectory measured = defaults();
  measured.zero_velocity = 2600.0;
  const engine::BallisticInputs by_velocity = zero_day_shot(measured, base::UnitSystem::Imperial, shot, station).inputs;
  EXPECT_EQ(by_velocity.muzzle_velocity, 2600.0 * 0.3048);
  EXPECT_FALSE(by_velocity.use_powder_sensitivity);
  EXPECT_EQ(by_velocity.powder_temp_sensitivity, 0.0);
  EXPECT_FALSE(by_velocity.powder_temp_curve);

  // A zero-day air temperature without a powder temperature reads the
  // curve at the air; with one, the powder is at that temperature.
  Trajectory cold = defaults();
  cold.zero_temperature = 32.0;
  const ZeroDayShot cold_zero = zero_day_shot(cold, base::UnitSystem::Imperial, shot, station);
  EXPECT_FALSE(cold_zero.inputs.powder_temp);
  EXPECT_EQ(cold_zero.inputs.temperature, 0.0);
  EXPECT_TRUE(cold_zero.conditions_differ);
  cold.zero_powder_temp = 50.0;
  EXPECT_EQ(zero_day_shot(cold, base::UnitSystem::Imperial, shot, station).inputs.powder_temp, 10.0);
}

}  // namespace
}  // namespace orvane::commands
