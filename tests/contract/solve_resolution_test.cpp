// Request resolution: value checks with their paths, defaults with their
// notices in order, warnings, and the standard atmosphere.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "base/json_io.h"
#include "contract/solve_json.h"
#include "contract/solve_resolution_v1.h"

namespace orvane::contract::solve_json {
namespace {

using nlohmann::json;

// Builds requests from a minimal JSON document, edits one field per case, and checks what
// resolve_request_v1 returns. The result is either the first error, as code, message and JSON
// path, or the ordered assumption notices, warnings and resolved values. Every request passes
// through decode_solve_request_v1 first, so each case exercises resolution only after decoding has
// accepted the JSON. minimal_request supplies just the required fields, with empty objects for the
// optional sections, so every optional value surfaces as a default notice. Temperature and
// pressure notices are also checked against the engine's standard atmosphere at several station
// altitudes.
json minimal_request() {
  return json::parse(R"({"schema_version":1,
    "projectile":{"mass_kg":0.01,"diameter_m":0.00762,"drag_model":"G7","ballistic_coefficient":0.25},
    "rifle":{"muzzle_velocity_mps":800},"shot":{"max_range_m":1000},
    "atmosphere":{},"wind":{},"solver":{},"effects":{},"sampling":{}})");
}

// Serializes the JSON compactly and decodes it into the contract's request type. A decode failure
// is recorded as a non-fatal test failure that shows the request text, so every case here is
// expected to decode.
base::Result<ResolutionV1, SolveErrorV1> resolve(const json& request) {
  auto decoded = decode_solve_request_v1(base::json_io::write_compact(request));
  EXPECT_TRUE(decoded) << base::json_io::write_compact(request);
  return resolve_request_v1(*decoded);
}

// Flattens a resolution outcome to "code|message|path" for table comparison, or to "ok" on
// success. std::get throws unless the error location holds a path string, so this only suits
// errors located at JSON paths.
std::string error_of(const json& request) {
  auto r = resolve(request);
  if (r) return "ok";
  const SolveErrorV1& e = r.error();
  return std::string(error_code_name(e.code)) + "|" + e.message + "|" + std::get<std::string>(e.location);
}

// Renders each notice as code@path on its own line, printing an empty path when a notice has none,
// so order and paths compare as one string.
std::string codes_and_paths(const std::vector<SolveNoticeV1>& notices) {
  std::string text;
  for (const SolveNoticeV1& n : notices) text += n.code + "@" + n.path.value_or("") + "\n";
  return text;
}

// With nothing optional supplied, optional fields produce one notice each, in section order:
// projectile, rifle, shot, atmosphere, wind, solver, effects, sampling. The wind section gets a
// single notice at $.wind rather than one per field.
TEST(SolveResolution, MinimalRequestMakesTwentyThreeAssumptionsInOrder) {
  auto r = resolve(minimal_request());
  ASSERT_TRUE(r);
  EXPECT_EQ(codes_and_paths(r->assumptions),
            "estimated_projectile_length@$.projectile.length_m\n"
            "default_applied@$.rifle.sight_height_m\n"
            "default_applied@$.rifle.muzzle_height_m\n"
            "default_applied@$.rifle.twist_rate_m_per_turn\n"
            "default_applied@$.rifle.twist_direction\n"
            "default_applied@$.shot.muzzle_angle_rad\n"
            "default_applied@$.shot.aim_azimuth_rad\n"
            "default_applied@$.shot.shot_azimuth_rad\n"
            "default_applied@$.shot.shooting_angle_rad\n"
            "default_applied@$.shot.cant_angle_rad\n"
            "default_applied@$.shot.target_height_m\n"
            "default_applied@$.shot.ground_threshold_m\n"
            "default_applied@$.atmosphere.altitude_m\n"
            "icao_standard_temperature@$.atmosphere.temperature_k\n"
            "icao_standard_pressure@$.atmosphere.pressure_pa\n"
            "default_applied@$.atmosphere.relative_humidity\n"
            "default_applied@$.wind\n"
            "default_applied@$.solver.method\n"
            "default_applied@$.solver.time_step_s\n"
            "default_applied@$.effects.magnus\n"
            "default_applied@$.effects.coriolis\n"
            "default_applied@$.effects.enhanced_spin_drift\n"
            "default_applied@$.sampling.interval_m\n");
  EXPECT_TRUE(r->warnings.empty());
  // Index 0 is the length estimate; the estimated value is carried in projectile_length_m, while
  // resolved.projectile.length_m stays empty.
  EXPECT_EQ(r->assumptions[0].message,
            "Projectile length was omitted; the engine estimated 0.02885270820745592 m from mass and diameter.");
  // These notices follow the altitude default at index 12, so the standard values are quoted at
  // the defaulted 0 m.
  EXPECT_EQ(r->assumptions[13].message, "Station temperature was omitted; ICAO standard temperature at 0 m is 288.15 K.");
  EXPECT_EQ(r->assumptions[14].message, "Station pressure was omitted; ICAO standard pressure at 0 m is 101325 Pa.");
  // Index 11: -100 m lies below the muzzle height, as the threshold check requires; a threshold of
  // 0 fails as equal to the default muzzle height.
  EXPECT_EQ(r->assumptions[11].message, "Ground threshold defaulted to -100 m.");
  EXPECT_EQ(r->projectile_length_m, 0.02885270820745592);
  EXPECT_FALSE(r->resolved.projectile.length_m.has_value());  // the estimate is not echoed
  EXPECT_EQ(r->resolved.rifle.twist_direction, TwistDirectionV1::Right);
  EXPECT_EQ(r->resolved.solver.method, SolverMethodV1::Rk45);
  EXPECT_EQ(r->resolved.solver.time_step_s, 0.001);
  EXPECT_EQ(r->resolved.sampling.interval_m, 10);
  EXPECT_EQ(r->resolved.shot.ground_threshold_m, -100);
  // With no wind fields supplied, the wind resolves to the constant-wind alternative, not to
  // segments.
  EXPECT_TRUE(std::holds_alternative<ConstantWindV1>(r->resolved.wind));
}

// One table row: a named edit applied to the minimal request and the expected error_of string.
struct Case {
  const char* name;
  std::function<void(json&)> change;
  const char* expected;
};

// Each row edits a fresh minimal request, so only the intended check fires; rows that break two
// fields at once show which check runs first.
TEST(SolveResolution, ChecksInOrderWithTheirPaths) {
  const char* kPositive = "value must be finite and greater than zero";
  (void)kPositive;
  // Bounds are probed on both sides. -0.0 counts as non-negative; altitude accepts exactly -5000
  // and 84000; humidity accepts 1; latitude accepts ±π/2; pressure accepts 200000. Positivity is
  // checked before the upper bound, so pressure 0 reports "greater than zero" while 1e300 reports
  // the range. A 1.7e308 diameter passes its own check but makes the length estimate non-finite,
  // reported at $.projectile. A muzzle height of -200 fails against the default -100 threshold and
  // is reported at the threshold's path.
  const Case cases[] = {
      {"mass zero", [](json& r) { r["projectile"]["mass_kg"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.projectile.mass_kg"},
      {"mass before diameter", [](json& r) { r["projectile"]["mass_kg"] = -1; r["projectile"]["diameter_m"] = -1; },
       "invalid_value|value must be finite and greater than zero|$.projectile.mass_kg"},
      {"length zero", [](json& r) { r["projectile"]["length_m"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.projectile.length_m"},
      {"no length estimate",
       [](json& r) { r["projectile"]["diameter_m"] = 1.7e308; },
       "invalid_value|projectile mass and diameter could not produce a finite positive length estimate|$.projectile"},
      {"sight height negative", [](json& r) { r["rifle"]["sight_height_m"] = -0.01; },
       "invalid_value|value must be finite and non-negative|$.rifle.sight_height_m"},
      {"sight height negative zero", [](json& r) { r["rifle"]["sight_height_m"] = -0.0; }, "ok"},
      {"twist zero", [](json& r) { r["rifle"]["twist_rate_m_per_turn"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.rifle.twist_rate_m_per_turn"},
      {"zero too large", [](json& r) { r["shot"]["zero_distance_m"] = 1e308; },
       "invalid_value|zero distance is too large to construct a finite trial trajectory range|$.shot.zero_distance_m"},
      {"zero with angle", [](json& r) { r["shot"]["zero_distance_m"] = 100; r["shot"]["muzzle_angle_rad"] = 0; },
       "conflicting_fields|zero_distance_m and muzzle_angle_rad cannot both be supplied|$.shot"},
      {"muzzle height -200", [](json& r) { r["rifle"]["muzzle_height_m"] = -200; },
       "invalid_value|ground threshold must be below the resolved muzzle height|$.shot.ground_threshold_m"},
      {"threshold equal to muzzle height", [](json& r) { r["shot"]["ground_threshold_m"] = 0; },
       "invalid_value|ground threshold must be below the resolved muzzle height|$.shot.ground_threshold_m"},
      {"altitude 84000", [](json& r) { r["atmosphere"]["altitude_m"] = 84000; }, "ok"},
      {"altitude -5000", [](json& r) { r["atmosphere"]["altitude_m"] = -5000; }, "ok"},
      {"altitude 84000.5", [](json& r) { r["atmosphere"]["altitude_m"] = 84000.5; },
       "invalid_value|value must be finite and in the inclusive range [-5000, 84000]|$.atmosphere.altitude_m"},
      // An absurd pressure would leave the solve with next to no air: refused
      // above twice sea level, after the positivity check.
      {"pressure twice sea level", [](json& r) { r["atmosphere"]["pressure_pa"] = 200000; }, "ok"},
      {"pressure 1e300", [](json& r) { r["atmosphere"]["pressure_pa"] = 1e300; },
       "invalid_value|value must be finite and in the inclusive range [0, 200000]|$.atmosphere.pressure_pa"},
      {"pressure just above", [](json& r) { r["atmosphere"]["pressure_pa"] = 200000.5; },
       "invalid_value|value must be finite and in the inclusive range [0, 200000]|$.atmosphere.pressure_pa"},
      {"pressure zero", [](json& r) { r["atmosphere"]["pressure_pa"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.atmosphere.pressure_pa"},
      {"humidity 1", [](json& r) { r["atmosphere"]["relative_humidity"] = 1; }, "ok"},
      {"humidity above 1", [](json& r) { r["atmosphere"]["relative_humidity"] = 1.01; },
       "invalid_value|value must be finite and in the inclusive range [0, 1]|$.atmosphere.relative_humidity"},
      {"latitude at the pole", [](json& r) { r["atmosphere"]["latitude_rad"] = -1.5707963267948966; }, "ok"},
      {"latitude beyond the pole", [](json& r) { r["atmosphere"]["latitude_rad"] = 1.6; },
       "invalid_value|value must be finite and in the inclusive range [-1.5707963267948966, "
       "1.5707963267948966]|$.atmosphere.latitude_rad"},
      {"empty segment list", [](json& r) { r["wind"]["segments"] = json::array(); },
       "invalid_value|segmented wind must contain at least one segment|$.wind.segments"},
      {"segments with speed",
       [](json& r) {
         // An empty list together with a constant-wind field reports the conflict, not the empty
         // list, so the conflict check runs first.
         r["wind"]["segments"] = json::array();
         r["wind"]["speed_mps"] = 1;
       },
       "conflicting_fields|segments cannot be combined with constant-wind fields|$.wind"},
      {"equal boundaries",
       [](json& r) {
         // Two segments end at the same distance; the error names the second segment's boundary by
         // its index.
         r["wind"]["segments"] = json::parse(R"([{"until_distance_m":500,"speed_mps":3,"direction_from_rad":1},
             {"until_distance_m":500,"speed_mps":4,"direction_from_rad":2}])");
       },
       "invalid_value|wind-segment boundaries must be strictly increasing|$.wind.segments[1].until_distance_m"},
      {"segment speed overflow",
       [](json& r) {
         // 1e305 m/s is finite, but 1e305 × 3600 = 3.6e308 exceeds the largest double, so the km/h
         // conversion overflows at the segment's own speed path.
         r["wind"]["segments"] = json::parse(R"([{"until_distance_m":500,"speed_mps":1e305,"direction_from_rad":1}])");
       },
       "invalid_value|wind speed conversion to kilometres per hour overflowed|$.wind.segments[0].speed_mps"},
      {"speed without direction", [](json& r) { r["wind"]["speed_mps"] = 1; },
       "conflicting_fields|speed_mps and direction_from_rad must be supplied together|$.wind"},
      {"vertical alone", [](json& r) { r["wind"]["vertical_speed_mps"] = 1; },
       "conflicting_fields|vertical_speed_mps requires speed_mps and direction_from_rad|$.wind"},
      {"wind speed negative",
       [](json& r) { r["wind"]["speed_mps"] = -1; r["wind"]["direction_from_rad"] = 0; },
       "invalid_value|value must be finite and non-negative|$.wind.speed_mps"},
      {"time step zero", [](json& r) { r["solver"]["time_step_s"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.solver.time_step_s"},
      {"coriolis without latitude", [](json& r) { r["effects"]["coriolis"] = true; },
       "invalid_value|latitude_rad is required when the Coriolis effect is enabled|$.atmosphere.latitude_rad"},
      {"coriolis with latitude",
       [](json& r) { r["effects"]["coriolis"] = true; r["atmosphere"]["latitude_rad"] = 0.7; }, "ok"},
      {"interval zero", [](json& r) { r["sampling"]["interval_m"] = 0; },
       "invalid_value|value must be finite and greater than zero|$.sampling.interval_m"},
  };
  // Checks every row rather than stopping at the first mismatch; the case name labels each
  // failure.
  for (const Case& c : cases) {
    json request = minimal_request();
    c.change(request);
    EXPECT_EQ(error_of(request), c.expected) << c.name;
  }
}

// Builds the request record directly, without JSON decoding, so the magnus/enhanced_spin_drift
// conflict is shown to be caught by resolution itself.
TEST(SolveResolution, ConflictOfEffectsHoldsForAnyRecord) {
  SolveRequestV1 request;
  request.projectile = ProjectileV1{0.01, 0.00762, std::nullopt, DragModelV1::G7, 0.25};
  request.rifle.muzzle_velocity_mps = 800;
  request.shot.max_range_m = 1000;
  request.effects.magnus = true;
  request.effects.enhanced_spin_drift = true;
  auto r = resolve_request_v1(request);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message, "magnus and enhanced_spin_drift cannot both be enabled");
}

// The four edits draw three warnings in order: partial wind coverage, the ignored RK45 time step,
// and the experimental Magnus model.
TEST(SolveResolution, WarningsAndTheirTexts) {
  json request = minimal_request();
  request["shot"]["zero_distance_m"] = 1200;
  request["wind"]["segments"] = json::parse(R"([{"until_distance_m":800,"speed_mps":3,"direction_from_rad":1}])");
  request["solver"]["time_step_s"] = 0.0005;
  request["effects"]["magnus"] = true;
  auto r = resolve(request);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->warnings.size(), 3u);
  // The wind ends at 800 m, but the 1200 m zero distance exceeds max_range_m of 1000, so the
  // required range quoted is the larger value, 1200 m.
  EXPECT_EQ(r->warnings[0].message,
            "Segmented wind ends at 800 m; wind is calm from that boundary through the required 1200 m solve/zero "
            "range.");
  // The default method is RK45, so a supplied time step draws this warning even though it is
  // otherwise accepted.
  EXPECT_EQ(r->warnings[1].code, "rk45_time_step_ignored");
  EXPECT_EQ(r->warnings[2].message, "The Magnus effect is an opt-in experimental v1 model.");
  EXPECT_EQ(r->warnings[2].path, "$.effects.magnus");
  // With a zero distance there is no muzzle-angle notice; the segment's
  // vertical speed is defaulted at its own path.
  std::string paths = codes_and_paths(r->assumptions);
  EXPECT_EQ(paths.find("$.shot.muzzle_angle_rad"), std::string::npos);
  EXPECT_NE(paths.find("default_applied@$.wind.segments[0].vertical_speed_mps"), std::string::npos);
  EXPECT_NE(paths.find("default_applied@$.solver.method"), std::string::npos);
  ASSERT_EQ(r->engine_segments.size(), 1u);
  // 3 m/s becomes (3 × 3600) × 0.001 = 10.8 km/h; the expression keeps the code's order so the
  // doubles compare exactly.
  EXPECT_EQ(r->engine_segments[0].speed_kmh, (3.0 * 3600) * 0.001);
  // A direction_from of 1 rad is handed to the engine as 57.29577951308232 degrees.
  EXPECT_EQ(r->engine_segments[0].direction_deg, 57.29577951308232);

  // Switching to RK4 removes the time-step warning, and trading Magnus for enhanced spin drift
  // keeps one experimental warning, so two warnings remain.
  request["solver"]["method"] = "rk4";
  request["effects"]["magnus"] = false;
  request["effects"]["enhanced_spin_drift"] = true;
  auto rk4 = resolve(request);
  ASSERT_TRUE(rk4);
  ASSERT_EQ(rk4->warnings.size(), 2u);
  EXPECT_EQ(rk4->warnings[1].message, "The enhanced spin drift effect is an opt-in experimental v1 model.");
}

// For each station altitude, temperature and pressure are omitted, so both standard-atmosphere
// notices are quoted at that altitude.
TEST(SolveResolution, StandardAtmosphereNoticesAtTheStationAltitude) {
  // The engine's standard atmosphere, in every layer a station may stand in
  // and at both ends of the accepted range.
  struct Altitude {
    double altitude_m;
    const char* temperature;
    const char* pressure;
  };
  // The altitudes cover both ends of the accepted range, points below sea level, and several
  // heights up to the ceiling.
  const Altitude altitudes[] = {
      {-5000, "at -5000 m is 320.65 K.", "at -5000 m is 177686.96574613478 Pa."},
      {-1000, "at -1000 m is 294.6510226934094 K.", "at -1000 m is 113931.16013871961 Pa."},
      {1500, "at 1500 m is 278.4023001554197 K.", "at 1500 m is 84559.67818270362 Pa."},
      {11019.1, "at 11019.1 m is 216.65 K.", "at 11019.1 m is 22631.9855954729 Pa."},
      {30000, "at 30000 m is 226.50908361133006 K.", "at 30000 m is 1197.0321084661575 Pa."},
      {84000, "at 84000 m is 190.84104373610222 K.", "at 84000 m is 0.5315255149354015 Pa."},
  };
  for (const Altitude& a : altitudes) {
    json request = minimal_request();
    request["atmosphere"]["altitude_m"] = a.altitude_m;
    auto r = resolve(request);
    ASSERT_TRUE(r) << a.altitude_m;
    // Supplied, the altitude makes no notice of its own.
    EXPECT_EQ(r->assumptions[12].message,
              std::string("Station temperature was omitted; ICAO standard temperature ") + a.temperature);
    EXPECT_EQ(r->assumptions[13].message,
              std::string("Station pressure was omitted; ICAO standard pressure ") + a.pressure);
  }
}

}  // namespace
}  // namespace orvane::contract::solve_json
