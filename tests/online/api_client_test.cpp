// The online calculation client: the request builder, the two wire forms,
// the answers read back, and whole exchanges with the local stub service,
// well-behaved and not.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/version.h"
#include "online/api_client.h"
#include "support/stub_service.h"

namespace orvane::online {
namespace {

using orvane::testing::StubResponse;
using orvane::testing::StubService;

// Builds only the five required fields. The query tests below expect 0.06479891, 762 and 91.44 to
// be printed as 1.0, 2500.0 and 100.0, so mass, speed and distance are converted before sending.
TrajectoryRequest five_fields() {
  return *TrajectoryRequestBuilder()
              .bc_value(0.5)
              .bc_type("G1")
              .bullet_mass(0.06479891)
              .muzzle_velocity(762.0)
              .target_distance(91.44)
              .build();
}

TEST(TrajectoryRequestBuilder, DemandsTheFiveFieldsInOrder) {
  // With nothing set, the error names the first required field in order.
  EXPECT_EQ(TrajectoryRequestBuilder().build().error(), "bc_value is required");
  // Only bc_type is missing, so the check passes the set bc_value and names the second field.
  auto all_but_type = TrajectoryRequestBuilder().bc_value(1).bullet_mass(1).muzzle_velocity(1).target_distance(1);
  EXPECT_EQ(std::move(all_but_type).build().error(), "bc_type is required");
  auto no_distance = TrajectoryRequestBuilder().bc_value(1).bc_type("G7").bullet_mass(1).muzzle_velocity(1);
  EXPECT_EQ(std::move(no_distance).build().error(), "target_distance is required");

  // A later setter replaces an earlier one, and build checks presence only, so a NaN bc_value
  // passes. Optional fields left unset stay empty.
  const auto twice = TrajectoryRequestBuilder()
                         .bc_value(std::nan(""))
                         .bc_type("G1")
                         .bullet_mass(1)
                         .muzzle_velocity(1)
                         .target_distance(1)
                         .wind_shear_model("none")
                         .wind_shear_model("ekman_spiral")
                         .build();
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->wind_shear_model, "ekman_spiral");
  EXPECT_TRUE(std::isnan(twice->bc_value)) << "values are not checked";
  EXPECT_FALSE(twice->zero_distance);
}

TEST(TrajectoryQuery, FiveFieldsWithTheirDigits) {
  // Each field has fixed digits; mass, speed and distance take one decimal after conversion.
  EXPECT_EQ(trajectory_query(five_fields()),
            "bc_value=0.5&bc_type=G1&bullet_mass=1.0&muzzle_velocity=2500.0&target_distance=100.0");
  TrajectoryRequest whole = five_fields();
  whole.bc_value = 1.0;
  // A whole bc_value drops its decimals (1.0 becomes 1), unlike the other fields, so only the
  // leading key is compared.
  EXPECT_EQ(trajectory_query(whole).substr(0, 11), "bc_value=1&");
}

TEST(TrajectoryQuery, EveryFieldInOrderConvertedAndEncoded) {
  // Every optional field is set, so the full key order and each conversion appear in one string.
  TrajectoryRequest r = five_fields();
  r.bc_type = "G7 & more";
  r.zero_distance = 91.44;
  r.wind_speed = 4.4704;
  r.wind_angle = 90.0;
  r.temperature = 15.0;
  r.pressure = 1013.25;
  r.humidity = 50.0;
  r.altitude = 304.8;
  r.shooting_angle = -5.0;
  r.latitude = 45.125;
  r.longitude = -122.5;
  r.shot_direction = 270.0;
  r.twist_rate = 10.0;
  r.bullet_diameter = 0.0078232;
  r.ground_threshold = 0.0;
  r.enable_weather_zones = false;
  r.enable_3d_weather = true;
  r.wind_shear_model = "power_law";
  r.weather_zone_interpolation = "a b/c";
  r.trajectory_step = 91.44;
  // Conversions traced: 4.4704 m/s → 10.0, 15 °C → 59.0 °F, 1013.25 → 29.92, 304.8 m → 1000.0 ft
  // and 0.0078232 m → 0.308 in. Latitude and longitude take two decimals and trajectory_step four,
  // text values are form-encoded, and booleans are written as true or false.
  EXPECT_EQ(trajectory_query(r),
            "bc_value=0.5&bc_type=G7+%26+more&bullet_mass=1.0&muzzle_velocity=2500.0&target_distance=100.0"
            "&zero_distance=100.0&wind_speed=10.0&wind_angle=90.0&temperature=59.0&pressure=29.92"
            "&humidity=50.0&altitude=1000.0&shooting_angle=-5.0&latitude=45.12&longitude=-122.50"
            "&shot_direction=270.0&twist_rate=10.0&bullet_diameter=0.308&ground_threshold=0.0"
            "&enable_weather_zones=false&enable_3d_weather=true&wind_shear_model=power_law"
            "&weather_zone_interpolation=a+b%2Fc&trajectory_step=100.0000");
}

TEST(TrajectoryQuery, GroundThresholdOfNoGround) {
  TrajectoryRequest r = five_fields();
  r.ground_threshold = -std::numeric_limits<double>::infinity();
  // A threshold of minus infinity is sent as -1e9. Plus infinity and NaN leave the key out
  // entirely.
  EXPECT_NE(trajectory_query(r).find("&ground_threshold=-1000000000.0"), std::string::npos);
  r.ground_threshold = std::numeric_limits<double>::infinity();
  EXPECT_EQ(trajectory_query(r).find("ground_threshold"), std::string::npos);
  r.ground_threshold = std::nan("");
  EXPECT_EQ(trajectory_query(r).find("ground_threshold"), std::string::npos);
}

TEST(FormEncode, KeepsOnlyTheUnreservedSet) {
  // Letters, digits and *-._ pass through and a space becomes +. Every other byte, including ~ and
  // each byte of a multibyte sequence, becomes %XX with upper-case hex.
  EXPECT_EQ(form_encode("Az09*-._"), "Az09*-._");
  EXPECT_EQ(form_encode("a b&c=d+e%f~"), "a+b%26c%3Dd%2Be%25f%7E");
  EXPECT_EQ(form_encode("\xC3\xA9\n"), "%C3%A9%0A");
}

TEST(TrueVelocityBody, CompactWithOptionalKeysLeftOut) {
  TrueVelocityRequest r;
  r.measured_drop_mil = 5.2;
  r.range_yd = 100;
  r.bc = 0.5;
  r.drag_model = "G7";
  r.weight_gr = 175;
  r.caliber = 0.308;
  // Required keys come first, in fixed order. Whole numbers keep a .0, and unset optional fields
  // produce no key at all.
  EXPECT_EQ(true_velocity_body(r),
            R"({"measured_drop_mil":5.2,"range_yd":100.0,"bc":0.5,"drag_model":"G7","weight_gr":175.0,"caliber":0.308})");
  r.zero_range_yd = 100;
  r.altitude_ft = 0;
  r.temperature_f = 59;
  r.pressure_inhg = 29.92;
  r.humidity = 50;
  r.sight_height_in = 2;
  r.use_bc_enhancement = true;
  // NaN has no JSON form, so it is written as null; optional keys, once set, follow the required
  // ones in their own order.
  r.measured_drop_mil = std::nan("");
  EXPECT_EQ(true_velocity_body(r),
            R"({"measured_drop_mil":null,"range_yd":100.0,"bc":0.5,"drag_model":"G7","weight_gr":175.0,)"
            R"("caliber":0.308,"zero_range_yd":100.0,"altitude_ft":0.0,"temperature_f":59.0,)"
            R"("pressure_inhg":29.92,"humidity":50.0,"sight_height_in":2.0,"use_bc_enhancement":true})");
}

TEST(TrajectoryAnswer, PointsAndSummaryInSiUnits) {
  // Of five entries, two are kept. A point needs a numeric distance, either bare or as a value
  // object, and a numeric velocity. The entry without velocity, the non-object and the string
  // distance are dropped.
  const auto response = trajectory_response_from_body(R"({
    "trajectory": [
      {"distance": {"value": 100}, "velocity": 2500},
      {"distance": 200, "velocity": 2300, "drop": -10, "wind_drift": 2, "energy": 1000, "time": 0.25},
      {"distance": 300},
      "not an object",
      {"distance": "300", "velocity": 2000}
    ],
    "results": {"barrel_angle": 0.1, "max_height": {"value": 3}, "final_velocity": 2000, "bc_confidence": 0.5},
    "bc_confidence": 0.873,
    "ml_corrections_applied": ["drag", 7, "spin"],
    "corrections_applied": ["ignored"]
  })");
  ASSERT_TRUE(response) << response.error().display();
  ASSERT_EQ(response->trajectory.size(), 2u);
  const ApiTrajectoryPoint& first = response->trajectory[0];
  // Read values are converted to SI: 100 yd → 91.44 m and 2500 ft/s → 762 m/s. Missing drop and
  // time default to 0.
  EXPECT_DOUBLE_EQ(first.distance, 91.44);
  EXPECT_DOUBLE_EQ(first.velocity, 762.0);
  EXPECT_EQ(first.drop, 0.0);
  EXPECT_EQ(first.time, 0.0);
  const ApiTrajectoryPoint& second = response->trajectory[1];
  // Inch fields are scaled by 0.0254 (-10 → -0.254, 2 → 0.0508), and energy by 1.35582 per unit
  // (1000 → 1355.82).
  EXPECT_DOUBLE_EQ(second.drop, -0.254);
  EXPECT_DOUBLE_EQ(second.wind_drift, 0.0508);
  EXPECT_DOUBLE_EQ(second.energy, 1355.82);
  // barrel_angle arrives in degrees and is returned in radians.
  EXPECT_DOUBLE_EQ(response->barrel_angle, 0.1 * 0.017453292519943295);
  EXPECT_EQ(response->time_of_flight, 0.25) << "the last kept point's time";
  // max_height arrives as a value object in inches, and 3 becomes 0.0762 m; final_velocity 2000
  // becomes 609.6 m/s.
  EXPECT_DOUBLE_EQ(*response->max_height, 0.0762);
  EXPECT_DOUBLE_EQ(*response->final_velocity, 609.6);
  // final_energy is absent from results, so it stays unset.
  EXPECT_FALSE(response->final_energy);
  EXPECT_EQ(response->bc_confidence, 0.873) << "read at the top, not in results";
  // Only ml_corrections_applied is read, with its non-string entries skipped; the
  // corrections_applied key is ignored.
  EXPECT_EQ(response->corrections_applied, (std::vector<std::string>{"drag", "spin"}));
}

TEST(TrajectoryAnswer, ShapesThatFailOrDefault) {
  // An empty trajectory is a valid answer: summary values default to 0 and corrections stay unset.
  auto empty = trajectory_response_from_body(R"({"trajectory": []})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->trajectory.empty());
  EXPECT_EQ(empty->barrel_angle, 0.0);
  EXPECT_EQ(empty->time_of_flight, 0.0);
  EXPECT_FALSE(empty->corrections_applied);

  // A corrections value that is not a list leaves them unset instead of failing, and
  // corrections_applied is not used as a fallback.
  auto not_a_list = trajectory_response_from_body(R"({"trajectory": [], "ml_corrections_applied": "x",
                                                      "corrections_applied": ["y"]})");
  ASSERT_TRUE(not_a_list);
  EXPECT_FALSE(not_a_list->corrections_applied);

  // A trajectory that is an object, a top-level array and a missing key all give the same
  // missing-array error.
  for (const char* body : {R"({"trajectory": {}})", "[1,2]", R"({"points": []})"}) {
    const auto failed = trajectory_response_from_body(body);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(), "Invalid response: Missing trajectory array");
  }
  // Truncated JSON fails while parsing; only the prefix is fixed, and the parser's detail follows
  // it.
  const auto malformed = trajectory_response_from_body("{\"trajectory\": [");
  ASSERT_FALSE(malformed);
  EXPECT_EQ(malformed.error().display().rfind("Invalid response: JSON parse error: ", 0), 0u);
}

TEST(TrueVelocityAnswer, StrictReading) {
  // These are the five fields every true-velocity answer must carry; the two adjustment fields are
  // optional.
  const std::string required =
      R"("effective_velocity_fps": 2650.5, "confidence": "high", "iterations": 12, "final_error_mil": 0.01,
         "calculated_drop_mil": 5.1)";
  auto minimal = true_velocity_response_from_body("{" + required + "}");
  ASSERT_TRUE(minimal) << minimal.error().display();
  EXPECT_EQ(minimal->effective_velocity_fps, 2650.5);
  EXPECT_EQ(minimal->iterations, 12);
  EXPECT_FALSE(minimal->velocity_adjustment_fps);
  EXPECT_FALSE(minimal->adjustment_percent);

  // Unknown keys are ignored, a null leaves an optional field unset, and a negative percentage is
  // kept.
  auto extra = true_velocity_response_from_body(R"({"message": "hi", "velocity_adjustment_fps": null,
                                                   "adjustment_percent": -1, )" + required + "}");
  ASSERT_TRUE(extra);
  EXPECT_FALSE(extra->velocity_adjustment_fps);
  EXPECT_EQ(extra->adjustment_percent, -1.0);

  // An array is read by position as the seven fields in order: effective velocity, velocity
  // adjustment, adjustment percent, confidence, iterations, final error and calculated drop.
  auto array = true_velocity_response_from_body(R"([2650, null, 2.5, "low", -3, 0.5, 4])");
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(array->iterations, -3);
  EXPECT_EQ(array->adjustment_percent, 2.5);

  struct Failure {
    std::string body;
    std::string contains;
  };
  // Each expected text is a fragment of the parser's detail. Failures include a fractional or
  // too-large iteration count, a duplicate key, missing fields, a wrong type, arrays of five or
  // eight elements, and a bare string.
  const Failure failures[] = {
      {"", "EOF while parsing"},
      {R"({"iterations": 12.5})", "expected i32"},
      {"{" + required + R"(, "iterations": 3})", "duplicate field `iterations`"},
      {R"({"effective_velocity_fps": 1, "iterations": 1, "final_error_mil": 1, "calculated_drop_mil": 1})",
       "missing field `confidence`"},
      {R"({"iterations": 1})", "missing field `effective_velocity_fps`"},
      {R"({"effective_velocity_fps": 1, "confidence": 5, "iterations": 1, "final_error_mil": 1,
           "calculated_drop_mil": 1})", "invalid type: integer `5`, expected a string"},
      {R"({"effective_velocity_fps": 1, "confidence": "x", "iterations": 2147483648, "final_error_mil": 1,
           "calculated_drop_mil": 1})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"effective_velocity_fps": 1, "confidence": "x", "iterations": 1e1, "final_error_mil": 1,
           "calculated_drop_mil": 1})", "expected i32"},
      {R"([1, null, null, "x", 1])", "expected struct TrueVelocityResponse with 7 elements"},
      {R"([1, null, null, "x", 1, 2, 3, 4])", "trailing characters"},
      {R"("text")", "expected struct TrueVelocityResponse"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.body);
    const auto failed = true_velocity_response_from_body(f.body);
    ASSERT_FALSE(failed);
    const std::string display = failed.error().display();
    // Every failure carries the same prefix, whatever the parser reports.
    EXPECT_EQ(display.rfind("Invalid response: JSON parse error: ", 0), 0u) << display;
    EXPECT_NE(display.find(f.contains), std::string::npos) << display;
  }
}

TEST(ApiError, DisplayTextsAndPrintableServerText) {
  EXPECT_EQ(ApiError::timeout().display(), "Request timed out");
  EXPECT_EQ(ApiError::network("Connection refused").display(), "Network error: Connection refused");
  EXPECT_EQ(ApiError::request_error("x").display(), "Request error: x");
  EXPECT_EQ(ApiError::server_error(404, "").display(), "Server error 404: ");
  EXPECT_EQ(ApiError::server_error(500, "oops").display(), "Server error 500: oops");

  // The body holds a newline, an escape sequence, a DEL byte, a two-byte control character and
  // 5000 filler bytes. The 22 bytes before the filler give the 5022 kept in the message.
  const ApiError hostile = ApiError::server_error(502, "line1\nline2\x1b[31mred\x7f\xc2\x9b" + std::string(5000, 'x'));
  const std::string shown = hostile.display();
  // display() leaves no control characters in the text; the newline becomes a three-byte mark
  // between the two lines.
  EXPECT_EQ(shown.find('\n'), std::string::npos);
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
  EXPECT_EQ(shown.find('\x7f'), std::string::npos);
  EXPECT_EQ(shown.find("\xc2\x9b"), std::string::npos);
  EXPECT_NE(shown.find("line1\xEF\xBF\xBDline2"), std::string::npos);
  // Long text is cut to under 1100 bytes and ends in a three-byte marker.
  EXPECT_LT(shown.size(), 1100u);
  EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
  EXPECT_EQ(hostile.message.size(), 5000u + 22u) << "the record keeps the body as received";
}

TEST(ApiClient, UserAgentCarriesTheVersion) {
  // The user agent is the program name joined to base::kVersion.
  EXPECT_EQ(std::string(kUserAgent), std::string("orvane-cli/") + base::kVersion);
}

class ApiClientExchange : public ::testing::Test {
 protected:
  // Each exchange test gets its own stub service. The client's base URL carries extra trailing
  // slashes, which base_url() shows stripped, and a timeout of 5.
  StubService stub;
  ApiClient client{stub.url() + "//", 5};

  // A true-velocity request with only the required fields set.
  TrueVelocityRequest tv_request() const {
    TrueVelocityRequest r;
    r.measured_drop_mil = 5;
    r.range_yd = 600;
    r.bc = 0.243;
    r.drag_model = "G7";
    r.weight_gr = 175;
    r.caliber = 0.308;
    return r;
  }
};

TEST_F(ApiClientExchange, TrajectoryGetWithHeadersAndQuery) {
  StubResponse answer;
  answer.body = R"({"trajectory": [{"distance": 100, "velocity": 2500}], "results": {"time_of_flight": 1.5}})";
  // The stub answers this path with the given response and records every request it receives.
  stub.on("/v1/calculate", answer);
  EXPECT_EQ(client.base_url(), stub.url());
  auto response = client.calculate_trajectory(five_fields());
  ASSERT_TRUE(response) << response.error().display();
  EXPECT_EQ(response->time_of_flight, 1.5);
  const auto requests = stub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path(), "/v1/calculate");
  // The GET carries the string built by trajectory_query unchanged as its query.
  EXPECT_EQ(requests[0].query(), trajectory_query(five_fields()));
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "orvane-cli/0.25.0");
}

TEST_F(ApiClientExchange, TrueVelocityPostWithHeadersAndBody) {
  StubResponse answer;
  answer.body = R"({"effective_velocity_fps": 2601, "confidence": "high", "iterations": 7,
                    "final_error_mil": 0.004, "calculated_drop_mil": 5.0})";
  stub.on("/v1/true-velocity", answer);
  auto response = client.true_velocity(tv_request());
  ASSERT_TRUE(response) << response.error().display();
  EXPECT_EQ(response->effective_velocity_fps, 2601.0);
  const auto requests = stub.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  // The POST body is exactly true_velocity_body's JSON, so its wire form is only checked once, in
  // the body test above.
  EXPECT_EQ(requests[0].body, true_velocity_body(tv_request()));
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[0].header("User-Agent"), "orvane-cli/0.25.0");
}

TEST_F(ApiClientExchange, MisbehavingService) {
  StubResponse server_error;
  server_error.status = 500;
  server_error.body = "internal\r\nfailure";
  StubResponse not_found;
  not_found.status = 404;
  StubResponse malformed;
  malformed.body = "{not json";
  StubResponse empty;
  StubResponse oversized;
  // Streams one byte past the 10 MiB cap (10 × 1024 × 1024 = 10485760) after the body.
  oversized.extra_streamed_bytes = 10 * 1024 * 1024 + 1;
  StubResponse oversized_error;
  oversized_error.status = 503;
  oversized_error.extra_streamed_bytes = 10 * 1024 * 1024 + 1;
  StubResponse short_body;
  short_body.body = "{\"trajectory\"";
  // A claimed length of 1000 with far fewer bytes sent, so the read ends early.
  short_body.claimed_length = 1000;
  StubResponse not_utf8;
  // A raw 0xFF byte inside a JSON string makes the body invalid UTF-8.
  not_utf8.body = "{\"trajectory\": [], \"x\": \"\xff\"}";
  StubResponse slow;
  // Delays the answer by 3000 ms; it is used at the end with a client whose timeout is 1.
  slow.delay = std::chrono::milliseconds(3000);

  struct Case {
    const char* name;
    StubResponse response;
    std::string display;  // the whole text, or its start when `prefix`
    bool prefix = false;
  };
  // A failing status is reported before any body check: the oversized 503 body is dropped, leaving
  // an empty message, while the same size without a status set hits the size limit. CR and LF in
  // the 500 body each become a three-byte mark.
  const Case cases[] = {
      {"server error", server_error, "Server error 500: internal\xEF\xBF\xBD\xEF\xBF\xBD" "failure"},
      {"not found, empty body", not_found, "Server error 404: "},
      {"malformed json", malformed, "Invalid response: JSON parse error: ", true},
      {"empty body", empty, "Invalid response: JSON parse error: ", true},
      {"oversized answer", oversized, "Invalid response: response body is larger than 10485760 bytes"},
      {"oversized error body", oversized_error, "Server error 503: "},
      {"short body", short_body, "Invalid response: ", true},
      {"not utf-8", not_utf8, "Invalid response: response body is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case replaces the stub's answer on the same path, and one client is reused across all
    // cases.
    stub.on("/v1/calculate", c.response);
    auto response = client.calculate_trajectory(five_fields());
    ASSERT_FALSE(response);
    const std::string display = response.error().display();
    if (c.prefix) {
      EXPECT_EQ(display.rfind(c.display, 0), 0u) << display;
    } else {
      EXPECT_EQ(display, c.display);
    }
  }

  // The same short body on the POST path fails at the read step, with a read-failure prefix
  // instead of a parse one.
  stub.on("/v1/true-velocity", short_body);
  auto tv = client.true_velocity(tv_request());
  ASSERT_FALSE(tv);
  EXPECT_EQ(tv.error().display().rfind("Invalid response: Failed to read response: ", 0), 0u) << tv.error().display();

  stub.on("/v1/calculate", slow);
  // A fresh client with timeout 1 gives up on the 3000 ms delay.
  const ApiClient impatient(stub.url(), 1);
  auto late = impatient.calculate_trajectory(five_fields());
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().display(), "Request timed out");
}

TEST_F(ApiClientExchange, ZeroTimeoutRunsOutBeforeSending) {
  // A zero timeout expires before any request is sent, so the stub records nothing and the error
  // kind is Timeout.
  const ApiClient no_time(stub.url(), 0);
  auto response = no_time.calculate_trajectory(five_fields());
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ApiError::Kind::Timeout);
  EXPECT_TRUE(stub.requests().empty());
}

TEST(ApiClientTransport, RefusedAndUnresolvable) {
  // A local port with nothing listening gives the connection-refused network error.
  const ApiClient refused("http://127.0.0.1:" + std::to_string(orvane::testing::closed_local_port()), 5);
  auto response = refused.calculate_trajectory(five_fields());
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().display(), "Network error: Connection refused");

  // "///" strips to an empty base URL, and a request against it fails with a Network error.
  const ApiClient nowhere("///", 5);
  EXPECT_EQ(nowhere.base_url(), "");
  response = nowhere.calculate_trajectory(five_fields());
  ASSERT_FALSE(response);
  EXPECT_EQ(response.error().kind, ApiError::Kind::Network);
}

}  // namespace
}  // namespace orvane::online
