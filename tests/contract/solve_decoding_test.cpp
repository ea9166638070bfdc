// Request decoding: the order of the structural checks, their codes, messages
// and paths, and the typed record they lead to.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <string>

#include "base/json_io.h"
#include "contract/solve_json.h"

namespace orvane::contract::solve_json {
namespace {

using nlohmann::json;

// Each case in StructuralChecksInTheirOrder edits a fresh copy of this request, and its first case
// checks that the copy decodes as "ok". Any failure in a later case therefore comes from that
// case's own change. The empty atmosphere, wind, solver, effects and sampling sections are
// accepted as they stand.
json minimal_request() {
  return json::parse(R"({"schema_version":1,
    "projectile":{"mass_kg":0.01,"diameter_m":0.00762,"drag_model":"G7","ballistic_coefficient":0.25},
    "rifle":{"muzzle_velocity_mps":800},"shot":{"max_range_m":1000},
    "atmosphere":{},"wind":{},"solver":{},"effects":{},"sampling":{}})");
}

// The error of a request as "code|message|path" (or "code|message|L:C").
std::string outcome(const std::string& text) {
  // The Result is turned into one string so that a failing EXPECT_EQ shows the code, message and
  // location together instead of only a boolean.
  auto decoded = decode_solve_request_v1(text);
  if (decoded) return "ok";
  const SolveErrorV1& e = decoded.error();
  std::string where;
  // The location is a variant. Structural faults carry a JSON path string and parse faults carry a
  // LineColumn. When it holds neither, `where` stays empty and the string ends in "|".
  if (const auto* path = std::get_if<std::string>(&e.location)) where = *path;
  if (const auto* lc = std::get_if<LineColumn>(&e.location))
    where = std::to_string(lc->line) + ":" + std::to_string(lc->column);
  return std::string(error_code_name(e.code)) + "|" + e.message + "|" + where;
}

// The json is written back to compact text so that every case goes through the same text decoding
// a real request would.
std::string outcome(const json& request) { return outcome(base::json_io::write_compact(request)); }

// `change` edits the request in place, `expected` is the whole outcome string, and `name` labels
// the failing row.
struct Case {
  const char* name;
  std::function<void(json&)> change;
  const char* expected;
};

// The rows pin which fault wins when several are present. A version fault beats an unknown member
// ("version 2 with an unknown member"). A missing version beats unknown members. Unknown members
// beat missing ones. Missing sections come in list order: rifle is reported although wind was
// erased first. Within a section, number checks run before enum checks. Type checks run before the
// magnus/enhanced_spin_drift conflict.
TEST(SolveDecoding, StructuralChecksInTheirOrder) {
  const Case cases[] = {
      {"minimal", [](json&) {}, "ok"},
      {"version 2 with an unknown member",
       [](json& r) { r["schema_version"] = 2; r["zz"] = 1; },
       "unsupported_schema_version|unsupported schema_version 2; expected 1|$.schema_version"},
      {"negative version", [](json& r) { r["schema_version"] = -3; },
       "unsupported_schema_version|unsupported schema_version -3; expected 1|$.schema_version"},
      {"largest version", [](json& r) { r["schema_version"] = 18446744073709551615ull; },
       "unsupported_schema_version|unsupported schema_version 18446744073709551615; expected 1|$.schema_version"},
      {"version 1.0", [](json& r) { r["schema_version"] = 1.0; },
       "invalid_value|schema_version must be the integer 1|$.schema_version"},
      {"version as text", [](json& r) { r["schema_version"] = "1"; },
       "invalid_value|schema_version must be the integer 1|$.schema_version"},
      {"version missing before unknown members", [](json& r) { r.erase("schema_version"); r["foo"] = 1; },
       "missing_field|missing required field `schema_version`|$.schema_version"},
      {"unknown members in byte order", [](json& r) { r["zeta"] = 1; r["Alpha"] = 1; },
       "unknown_field|unknown field `Alpha`|$.Alpha"},
      {"unknown before missing", [](json& r) { r.erase("rifle"); r["extra"] = 1; },
       "unknown_field|unknown field `extra`|$.extra"},
      {"missing sections in list order", [](json& r) { r.erase("wind"); r.erase("rifle"); },
       "missing_field|missing required field `rifle`|$.rifle"},
      {"section not an object", [](json& r) { r["shot"] = nullptr; }, "invalid_value|expected an object|$.shot"},
      {"name with a full stop", [](json& r) { r["projectile"]["a.b"] = 1; },
       "unknown_field|unknown field `a.b`|$.projectile.a.b"},
      {"empty name", [](json& r) { r["projectile"][""] = 1; }, "unknown_field|unknown field ``|$.projectile."},
      {"name differing in case", [](json& r) { r["projectile"]["Mass_kg"] = 1; },
       "unknown_field|unknown field `Mass_kg`|$.projectile.Mass_kg"},
      {"misspelt before missing", [](json& r) { r["projectile"].erase("mass_kg"); r["projectile"]["mass"] = 1; },
       "unknown_field|unknown field `mass`|$.projectile.mass"},
      {"optional null", [](json& r) { r["projectile"]["length_m"] = nullptr; },
       "invalid_value|expected a number|$.projectile.length_m"},
      {"required number as text", [](json& r) { r["rifle"]["muzzle_velocity_mps"] = "800"; },
       "invalid_value|expected a number|$.rifle.muzzle_velocity_mps"},
      {"drag model in lower case", [](json& r) { r["projectile"]["drag_model"] = "g7"; },
       "invalid_value|invalid value `g7`; expected one of G1, G6, G7, G8|$.projectile.drag_model"},
      {"drag model as number", [](json& r) { r["projectile"]["drag_model"] = 7; },
       "invalid_value|expected a string enum value|$.projectile.drag_model"},
      {"numbers before the drag model",
       [](json& r) { r["projectile"]["drag_model"] = 7; r["projectile"]["length_m"] = true; },
       "invalid_value|expected a number|$.projectile.length_m"},
      {"sight height before twist direction",
       [](json& r) { r["rifle"]["sight_height_m"] = "x"; r["rifle"]["twist_direction"] = "Right"; },
       "invalid_value|expected a number|$.rifle.sight_height_m"},
      {"twist direction", [](json& r) { r["rifle"]["twist_direction"] = "Right"; },
       "invalid_value|invalid value `Right`; expected one of left, right|$.rifle.twist_direction"},
      {"time step before method",
       [](json& r) { r["solver"]["method"] = "RK45"; r["solver"]["time_step_s"] = "x"; },
       "invalid_value|expected a number|$.solver.time_step_s"},
      {"method", [](json& r) { r["solver"]["method"] = "RK45"; },
       "invalid_value|invalid value `RK45`; expected one of euler, rk4, rk45|$.solver.method"},
      {"segments an object", [](json& r) { r["wind"]["segments"] = json::object(); },
       "invalid_value|segments must be an array|$.wind.segments"},
      {"segments null", [](json& r) { r["wind"]["segments"] = nullptr; },
       "invalid_value|segments must be an array|$.wind.segments"},
      {"segments empty", [](json& r) { r["wind"]["segments"] = json::array(); }, "ok"},
      {"first segment empty", [](json& r) { r["wind"]["segments"] = json::array({json::object(), 5}); },
       "missing_field|missing required field `until_distance_m`|$.wind.segments[0].until_distance_m"},
      {"second segment a number",
       [](json& r) {
         // The first segment is complete, so the check moves on to index 1 and reports the number
         // there with the path "[1]". Segments are thus checked one by one in array order.
         r["wind"]["segments"] = json::array(
             {{{"until_distance_m", 100}, {"speed_mps", 1}, {"direction_from_rad", 0}}, 5});
       },
       "invalid_value|expected an object|$.wind.segments[1]"},
      {"effect not a boolean before the conflict",
       [](json& r) { r["effects"]["magnus"] = 1; r["effects"]["enhanced_spin_drift"] = true; },
       "invalid_value|expected a boolean|$.effects.magnus"},
      {"effect conflict", [](json& r) { r["effects"]["magnus"] = true; r["effects"]["enhanced_spin_drift"] = true; },
       "conflicting_fields|magnus and enhanced_spin_drift cannot both be enabled|$.effects"},
      {"one effect false", [](json& r) { r["effects"]["magnus"] = true; r["effects"]["enhanced_spin_drift"] = false; },
       "ok"},
      {"sampling", [](json& r) { r["sampling"]["interval_m"] = json::array(); },
       "invalid_value|expected a number|$.sampling.interval_m"},
  };
  // A fresh request for each case keeps one row's edits from leaking into the next.
  for (const Case& c : cases) {
    json request = minimal_request();
    c.change(request);
    EXPECT_EQ(outcome(request), c.expected) << c.name;
  }
}

// A root that is not an object fails at "$" with the same text as a section that is not an object.
// An empty object gets past that and reports schema_version first.
TEST(SolveDecoding, DocumentsThatAreNotRequests) {
  for (const char* text : {"[]", "null", "1", "\"x\""})
    EXPECT_EQ(outcome(std::string(text)), "invalid_value|expected an object|$") << text;
  EXPECT_EQ(outcome(std::string("{}")), "missing_field|missing required field `schema_version`|$.schema_version");
}

TEST(SolveDecoding, TextsThatAreNotJson) {
  EXPECT_EQ(outcome(std::string("")), "invalid_json|EOF while parsing a value at line 1 column 0|1:1");
  EXPECT_EQ(outcome(std::string("  \n ")), "invalid_json|EOF while parsing a value at line 2 column 1|2:1");
  // The stray "x" is the fourth character of "{} x", so both the message and the location name
  // column 4.
  EXPECT_EQ(outcome(std::string("{} x")), "invalid_json|trailing characters at line 1 column 4|1:4");
  // A document followed by blanks and line feeds only is read.
  EXPECT_EQ(outcome(base::json_io::write_compact(minimal_request()) + " \n\r\n\t"), "ok");
  // "-0" is a double, so it is not the integer 1 nor another integer.
  EXPECT_EQ(outcome(std::string(R"({"schema_version":-0})")),
            "invalid_value|schema_version must be the integer 1|$.schema_version");
}

// The outer object is level one, so nested(n) adds n-1 arrays around the 0 under projectile.
TEST(SolveDecoding, NestingLimit) {
  // 127 levels, the document counting as the first, are read and then judged
  // by the member checks; a 128th level is refused by the reader.
  auto nested = [](int levels) {
    std::string text = R"({"schema_version":1,"projectile":)";
    for (int i = 1; i < levels; ++i) text += "[";
    text += "0";
    for (int i = 1; i < levels; ++i) text += "]";
    return text + "}";
  };
  // At 127 levels the reader succeeds. The member checks then report the missing rifle before
  // looking at projectile's wrong type. So missing sections are judged before the type of a
  // section that is present.
  EXPECT_EQ(outcome(nested(127)).substr(0, 40), "missing_field|missing required field `ri");
  // One more level is refused by the reader itself, as invalid_json, before any member check runs.
  EXPECT_EQ(outcome(nested(128)).substr(0, 37), "invalid_json|recursion limit exceeded");
}

TEST(SolveDecoding, TypedRecordKeepsValuesAndPresence) {
  json request = minimal_request();
  // 2^53+1 has no double. It lies halfway between 2^53 and 2^53+2 and rounds to the even one,
  // 9007199254740992, which the check below expects.
  request["rifle"]["muzzle_velocity_mps"] = 9007199254740993ull;  // beyond 2^53
  // The distances go down, 500 then 200, and the check on index 0 shows no sorting happens. Only
  // the second segment gives vertical_speed_mps, so the first must stay empty.
  request["wind"]["segments"] = json::parse(
      R"([{"until_distance_m":500,"speed_mps":3,"direction_from_rad":1},
          {"until_distance_m":200,"speed_mps":4,"direction_from_rad":2,"vertical_speed_mps":0.5}])");
  request["projectile"]["drag_model"] = "G8";
  request["solver"]["method"] = "euler";
  request["effects"]["coriolis"] = true;
  auto decoded = decode_solve_request_v1(base::json_io::write_compact(request));
  ASSERT_TRUE(decoded);
  const SolveRequestV1& r = *decoded;
  EXPECT_EQ(r.rifle.muzzle_velocity_mps, 9007199254740992.0);
  EXPECT_EQ(r.projectile.drag_model, DragModelV1::G8);
  // Members absent from the request stay empty in the record rather than taking a default value.
  EXPECT_FALSE(r.projectile.length_m.has_value());
  EXPECT_FALSE(r.shot.zero_distance_m.has_value());
  ASSERT_TRUE(r.wind.segments.has_value());
  ASSERT_EQ(r.wind.segments->size(), 2u);
  EXPECT_EQ((*r.wind.segments)[0].until_distance_m, 500);  // array order kept
  EXPECT_FALSE((*r.wind.segments)[0].vertical_speed_mps.has_value());
  EXPECT_EQ((*r.wind.segments)[1].vertical_speed_mps, 0.5);
  EXPECT_EQ(r.solver.method, SolverMethodV1::Euler);
  EXPECT_EQ(r.effects.coriolis, true);
  // coriolis was given and holds true; magnus was not given and holds no value. So presence is
  // kept apart from false.
  EXPECT_FALSE(r.effects.magnus.has_value());

  // An empty array decodes to a present, empty list, unlike a request without segments.
  request["wind"]["segments"] = json::array();
  auto empty = decode_solve_request_v1(base::json_io::write_compact(request));
  ASSERT_TRUE(empty);
  ASSERT_TRUE(empty->wind.segments.has_value());
  EXPECT_TRUE(empty->wind.segments->empty());
}

// Called directly, each decoder uses its own wording. For example, a null interval gives "invalid
// type: null, expected f64" here, while the structural checks say "expected a number".
TEST(SolveDecoding, TypedDecodingReportsWithItsOwnTexts) {
  // Without the structural checks in front, the typed decoding names the fault.
  json request = minimal_request();
  request["sampling"]["x"] = 1;
  EXPECT_EQ(decode_sampling(request["sampling"]).error(), "unknown field `x`, expected `interval_m`");
  request["solver"]["x"] = 1;
  EXPECT_EQ(decode_solver(request["solver"]).error(), "unknown field `x`, expected `method` or `time_step_s`");
  EXPECT_EQ(decode_effects(json::parse(R"({"x":1})")).error(),
            "unknown field `x`, expected one of `magnus`, `coriolis`, `enhanced_spin_drift`");
  EXPECT_EQ(decode_projectile(json::parse(R"({"mass_kg":1})")).error(), "missing field `diameter_m`");
  EXPECT_EQ(decode_twist_direction(json("Right")).error(), "unknown variant `Right`, expected `left` or `right`");
  EXPECT_EQ(decode_sampling(json::parse(R"({"interval_m":null})")).error(), "invalid type: null, expected f64");
  EXPECT_EQ(decode_wind(json::parse(R"([])")).error(), "invalid type: sequence, expected struct WindV1");
  json bad_version = minimal_request();
  // The record decoder refuses a fractional version with its own wording. It refuses an
  // unsupported integer version with the same text the structural check uses, and it accepts the
  // base request.
  bad_version["schema_version"] = 1.5;
  EXPECT_EQ(decode_request_record(bad_version).error(),
            "invalid type: floating point `1.5`, expected the integer 1");
  bad_version["schema_version"] = 2;
  EXPECT_EQ(decode_request_record(bad_version).error(), "unsupported schema_version 2; expected 1");
  EXPECT_TRUE(decode_request_record(minimal_request()));
}

}  // namespace
}  // namespace orvane::contract::solve_json
