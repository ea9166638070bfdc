// Response envelopes: the compact text in declared order, the value form in
// byte order, the number rules and the sample limit.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

#include "base/json_io.h"
#include "contract/solve_envelope_v1.h"

namespace orvane::contract::solve_json {
namespace {

// The compact error envelope always writes schema_version, status and error in that order. Inside
// error the order is code, message, path, line and column. Whichever of path or line/column the
// location does not supply is written as null.
TEST(SolveEnvelope, ErrorEnvelopeInItsThreeLocationForms) {
  EXPECT_EQ(write_error_envelope_compact(
                SolveErrorV1{SolveErrorCodeV1::InvalidValue, "value must be finite", std::string("$.shot.x")}),
            R"({"schema_version":1,"status":"error","error":{"code":"invalid_value","message":"value must be finite","path":"$.shot.x","line":null,"column":null}})");
  EXPECT_EQ(write_error_envelope_compact(SolveErrorV1{SolveErrorCodeV1::InvalidJson, "bad", LineColumn{2, 3}}),
            R"({"schema_version":1,"status":"error","error":{"code":"invalid_json","message":"bad","path":null,"line":2,"column":3}})");
  // An empty location leaves path, line and column all null.
  const std::string internal = write_error_envelope_compact(
      SolveErrorV1{SolveErrorCodeV1::InternalError, "solve-json command failed unexpectedly", {}});
  EXPECT_EQ(internal,
            R"({"schema_version":1,"status":"error","error":{"code":"internal_error","message":"solve-json command failed unexpectedly","path":null,"line":null,"column":null}})");
  // The exact byte length is pinned as well as the text.
  EXPECT_EQ(internal.size(), 160u);
  // The value form, written compactly, puts members in byte order ("column" before "line", "error"
  // before "schema_version"). It also escapes the newline and quote in the message.
  EXPECT_EQ(
      base::json_io::write_compact(error_envelope_value(SolveErrorV1{SolveErrorCodeV1::SolveFailed, "x\n\"", {}})),
      R"({"error":{"code":"solve_failed","column":null,"line":null,"message":"x\n\"","path":null},"schema_version":1,"status":"error"})");
}

// Whole values keep ".0", and 1e15 is still written in full. Exponent form appears below 1e-5 and
// from 1e16 up. Positive exponents carry "+", as in 1.5e+20, and negative ones a bare "-", as in
// 1e-7. Negative zero keeps its sign. NaN and infinities become null.
TEST(SolveEnvelope, NumbersAndStrings) {
  const std::pair<double, const char*> numbers[] = {
      {10, "10.0"},        {0, "0.0"},          {-0.0, "-0.0"},       {0.00001, "0.00001"},
      {1e-7, "1e-7"},      {1.5e20, "1.5e+20"}, {1e15, "1000000000000000.0"}, {1e16, "1e+16"},
      {0.1, "0.1"},        {-2.5e-6, "-2.5e-6"}, {std::numeric_limits<double>::quiet_NaN(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"}, {123.456, "123.456"},
  };
  for (const auto& [value, text] : numbers) {
    EXPECT_EQ(base::json_io::format_json_number(value), text) << value;
  }
  std::string s = base::json_io::quote_json_string(std::string("a\"b\\c\b\t\n\f\r\x01\x1f\xc3\xa9", 14));
  EXPECT_EQ(s, "\"a\\\"b\\\\c\\b\\t\\n\\f\\r\\u0001\\u001f\xc3\xa9\"");
}

// The fixture has one warning, a NaN terminal energy, and two samples, the second carrying three
// flags. Its optional members left empty show which members the writer drops.
SolveSuccessV1 small_success() {
  SolveSuccessV1 s;
  s.engine_version = "0.25.0";
  ResolvedRequestV1& r = s.resolved_request;
  r.projectile = {0.01, 0.00762, std::nullopt, DragModelV1::G7, 0.25};
  r.rifle = {800, 0.05, 0, 0.3048, TwistDirectionV1::Left};
  r.shot.max_range_m = 100;
  r.shot.ground_threshold_m = -100;
  r.atmosphere = {0, 288.15, 101325, 0.5, std::nullopt};
  // A default constant wind is written as zero speed, zero direction and zero vertical speed.
  r.wind = ConstantWindV1{};
  r.solver = {SolverMethodV1::Rk4, 0.001};
  r.effects = {};
  r.sampling = {100};
  s.warnings.push_back(SolveNoticeV1{"experimental_effect", "m", std::nullopt});
  s.summary = {100, 0.1, 0.13, 700, 2450, 1.5, std::nullopt, SolveTerminationV1::MaxRange};
  s.summary.terminal_energy_j = std::numeric_limits<double>::quiet_NaN();
  s.samples.push_back(TrajectoryObservation{0, 0, 800, 3200, 0.05, 0, 2.3, {}});
  s.samples.push_back(TrajectoryObservation{100, 0.13, 700, 2450, 0.1, 0.01, 0.9,
                                            {ObservationFlag::Transonic, ObservationFlag::Subsonic,
                                             ObservationFlag::Terminal}});
  return s;
}

// Empty optionals are left out rather than written as null: the projectile has no length_m, the
// warning has no third member, and the summary has no member for its empty slot. The NaN terminal
// energy, by contrast, is written as null.
TEST(SolveEnvelope, SuccessInDeclaredOrder) {
  base::Result<std::string> text = write_success_compact(small_success());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text,
            R"({"schema_version":1,"engine_version":"0.25.0","status":"ok","resolved_request":{"schema_version":1,)"
            R"("projectile":{"mass_kg":0.01,"diameter_m":0.00762,"drag_model":"G7","ballistic_coefficient":0.25},)"
            R"("rifle":{"muzzle_velocity_mps":800.0,"sight_height_m":0.05,"muzzle_height_m":0.0,"twist_rate_m_per_turn":0.3048,"twist_direction":"left"},)"
            R"("shot":{"max_range_m":100.0,"muzzle_angle_rad":0.0,"aim_azimuth_rad":0.0,"shot_azimuth_rad":0.0,"shooting_angle_rad":0.0,"cant_angle_rad":0.0,"target_height_m":0.0,"ground_threshold_m":-100.0},)"
            R"("atmosphere":{"altitude_m":0.0,"temperature_k":288.15,"pressure_pa":101325.0,"relative_humidity":0.5},)"
            R"("wind":{"speed_mps":0.0,"direction_from_rad":0.0,"vertical_speed_mps":0.0},)"
            R"("solver":{"method":"rk4","time_step_s":0.001},)"
            R"("effects":{"magnus":false,"coriolis":false,"enhanced_spin_drift":false},)"
            R"("sampling":{"interval_m":100.0}},)"
            R"("assumptions":[],"warnings":[{"code":"experimental_effect","message":"m"}],)"
            R"("summary":{"actual_range_m":100.0,"maximum_height_m":0.1,"time_of_flight_s":0.13,"terminal_speed_mps":700.0,"terminal_energy_j":null,"stability_factor":1.5,"termination":"max_range"},)"
            R"("samples":[{"distance_m":0.0,"time_s":0.0,"speed_mps":800.0,"energy_j":3200.0,"drop_m":0.05,"windage_m":0.0,"mach":2.3,"flags":[]},)"
            R"({"distance_m":100.0,"time_s":0.13,"speed_mps":700.0,"energy_j":2450.0,"drop_m":0.1,"windage_m":0.01,"mach":0.9,"flags":["transonic","subsonic","terminal"]}]})");
}

// The wind becomes a list of segments, so the value form writes "wind" as {"segments":[...]} with
// each segment's members in byte order.
TEST(SolveEnvelope, ValueFormHasTheSameMembersInByteOrder) {
  SolveSuccessV1 s = small_success();
  s.resolved_request.wind = std::vector<ResolvedWindSegmentV1>{{500, 3, 1, 0}};
  base::Result<nlohmann::json> value = success_value(s);
  ASSERT_TRUE(value);
  const std::string text = base::json_io::write_compact(*value);
  EXPECT_EQ(text.rfind(R"({"assumptions":[],"engine_version":"0.25.0","resolved_request":{"atmosphere":)", 0), 0u);
  EXPECT_NE(text.find(R"("wind":{"segments":[{"direction_from_rad":1.0,"speed_mps":3.0,"until_distance_m":500.0,"vertical_speed_mps":0.0}]}})"),
            std::string::npos);
  EXPECT_NE(text.find(R"("summary":{"actual_range_m":100.0,"maximum_height_m":0.1,"stability_factor":1.5,"terminal_energy_j":null,)"),
            std::string::npos);
  // Same members, same values as the declared-order text.
  base::Result<std::string> declared = write_success_compact(s);
  ASSERT_TRUE(declared);
  // Re-parsing both texts and dumping them drops member order and number spelling from the
  // comparison, so only names and values must match.
  EXPECT_EQ(nlohmann::json::parse(*declared, nullptr, true, false).dump(), nlohmann::json::parse(text).dump());
}

TEST(SolveEnvelope, NoSamplesAndNonFiniteSampleValues) {
  SolveSuccessV1 s = small_success();
  s.samples.clear();
  base::Result<std::string> empty = write_success_compact(s);
  ASSERT_TRUE(empty);
  // 15 is the length of the expected ending: an empty sample array closes the document.
  EXPECT_EQ(empty->substr(empty->size() - 15), R"(},"samples":[]})");
  // An infinite drop is written as null, and a negative-zero windage keeps its sign.
  s.samples.push_back(TrajectoryObservation{1, 2, 3, 4, std::numeric_limits<double>::infinity(), -0.0, 5, {}});
  base::Result<std::string> odd = write_success_compact(s);
  ASSERT_TRUE(odd);
  EXPECT_NE(odd->find(R"("drop_m":null,"windage_m":-0.0,)"), std::string::npos) << *odd;
  // The same members and values as the document form, which writes every
  // member through the generic writer.
  EXPECT_EQ(nlohmann::json::parse(*odd).dump(),
            nlohmann::json::parse(base::json_io::write_compact(*success_value(s))).dump());
}

// Exactly 10000 samples pass, and 10001 are refused. Validation and both writers give the same
// message, and the location points at the sampling interval.
TEST(SolveEnvelope, SampleLimit) {
  SolveSuccessV1 s = small_success();
  s.samples.assign(10000, TrajectoryObservation{});
  EXPECT_TRUE(s.validate_for_serialization());
  EXPECT_TRUE(write_success_compact(s));
  s.samples.push_back(TrajectoryObservation{});
  auto refused = s.validate_for_serialization();
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "solve-json v1 response sample limit of 10000 exceeded: response has 10001 samples");
  EXPECT_EQ(std::get<std::string>(refused.error().location), "$.sampling.interval_m");
  EXPECT_EQ(write_success_compact(s).error(), refused.error().message);
  EXPECT_EQ(success_value(s).error(), refused.error().message);
}

}  // namespace
}  // namespace orvane::contract::solve_json
