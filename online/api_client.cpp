/*
 * Client for the online ballistics service, plus the readers for its answers. calculate_trajectory
 * turns a TrajectoryRequest into a form-encoded GET query, converting SI values to the service's
 * units. true_velocity instead posts a JSON body. Both send through exchange, which sorts
 * transport failures, non-2xx statuses and non-UTF-8 bodies into ApiError kinds. The trajectory
 * answer is read leniently: wrong or missing members are skipped or defaulted, then converted back
 * to SI. The true-velocity answer is read strictly from located JSON, and its errors carry line
 * and column.
 */
#include "online/api_client.h"

#include <cerrno>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/json_located.h"
#include "base/json_type_error.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "online/http_exchange.h"

namespace orvane::online {
namespace {

// "No ground" travels as a very deep ground instead of -inf.
constexpr std::string_view kNoGroundThreshold = "-1000000000.0";

// ---- The trajectory query ----
// The service speaks yards, ft/s, grains, inches, °F and inHg.

class Query {
 public:
  // Pairs are joined with '&' only after the first one, and both key and value are form-encoded,
  // so an '&' or '=' inside a value cannot split the query.
  void add(std::string_view key, std::string_view value) {
    if (!text_.empty()) text_ += '&';
    text_ += form_encode(key);
    text_ += '=';
    text_ += form_encode(value);
  }
  // An absent optional adds nothing. A present one is converted to the service unit, then
  // formatted with a fixed number of digits; for example, latitude 47.123 with two digits gives
  // "47.12".
  void add_fixed(std::string_view key, const std::optional<double>& value, int digits,
                 double (*convert)(double)) {
    if (value) add(key, base::format_fixed(convert(*value), digits));
  }
  void add_flag(std::string_view key, const std::optional<bool>& value) {
    if (value) add(key, *value ? "true" : "false");
  }
  void add_text(std::string_view key, const std::optional<std::string>& value) {
    if (value) add(key, *value);
  }
  // Moves the text out, so a Query is meant to be taken once, after all its adds.
  std::string take() { return std::move(text_); }

 private:
  std::string text_;
};

// The converter for fields already in the service's unit, such as angles, humidity, latitude and
// twist.
double as_is(double value) { return value; }
double grams_to_grains(double g) { return g / base::kGramsPerGrain; }
double mps_to_fps(double mps) { return mps / base::kMetresPerFoot; }
double metres_to_yards(double m) { return m / base::kMetresPerYard; }
double metres_to_feet(double m) { return m / base::kMetresPerFoot; }
double metres_to_inches(double m) { return m / base::kMetresPerInch; }
double mps_to_mph(double mps) { return mps * base::kMphPerMetrePerSecond; }
double hpa_to_inhg(double hpa) { return hpa / base::kHpaPerInHg; }

// ---- Reading answers ----

// A member that is a number, or an object whose "value" is a number.
std::optional<double> number_member(const nlohmann::json& object, std::string_view name) {
  // Accepts a plain number or an object wrapping it as {"value": n}. Anything else, including a
  // non-object container, gives nullopt, which callers turn into a default or a skipped point.
  if (!object.is_object()) return std::nullopt;
  const auto found = object.find(name);
  if (found == object.end()) return std::nullopt;
  if (found->is_number()) return found->get<double>();
  if (found->is_object()) {
    const auto inner = found->find("value");
    if (inner != found->end() && inner->is_number()) return inner->get<double>();
  }
  return std::nullopt;
}

std::string position_text(const base::json_io::TextPosition& at) {
  return " at line " + std::to_string(at.line) + " column " + std::to_string(at.column);
}

// An answer of the service names a value of the wrong kind with plain
// numbers and JSON-quoted strings.
constexpr base::json_io::FoundValueStyle kFoundValueStyle{
    .number = base::json_io::FoundValueStyle::Number::Plain,
    .text = base::json_io::FoundValueStyle::Text::JsonLiteral};

// Builds a type-mismatch message and points it at the end of the offending value.
std::string invalid_type(const base::json_io::LocatedValue& value, std::string_view expected) {
  return base::json_io::invalid_type_message(value.scalar, expected, kFoundValueStyle) + position_text(value.end);
}

// The seven fields of a TrueVelocityResponse, in order.
enum Field { kEffective, kAdjustment, kPercent, kConfidence, kIterations, kFinalError, kCalculatedDrop };
// The order must match the Field enum: read_true_velocity casts each index to Field, and the array
// form reads elements by position.
constexpr std::string_view kFieldNames[7] = {
    "effective_velocity_fps", "velocity_adjustment_fps", "adjustment_percent", "confidence",
    "iterations", "final_error_mil", "calculated_drop_mil"};
// adjustment_percent and velocity_adjustment_fps are missing from this list, so they may be
// absent.
constexpr Field kRequiredFields[5] = {kEffective, kConfidence, kIterations, kFinalError, kCalculatedDrop};

// Reads one field's value into the response; the error is the reader's text.
base::Result<void> read_field(Field field, const base::json_io::LocatedValue& value, TrueVelocityResponse& out,
                        bool& present) {
  // Sets present only after a successful read, so a failed field is never counted as read.
  const nlohmann::json& v = value.scalar;
  switch (field) {
    case kAdjustment:
    case kPercent: {
      auto& slot = field == kAdjustment ? out.velocity_adjustment_fps : out.adjustment_percent;
      // An explicit null resets the optional but still marks the field present, so a later
      // duplicate is still reported.
      if (v.is_null()) {
        slot.reset();
      } else if (v.is_number()) {
        slot = v.get<double>();
      } else {
        return base::Err(invalid_type(value, "f64"));
      }
      present = true;
      return {};
    }
    case kConfidence:
      if (!v.is_string()) return base::Err(invalid_type(value, "a string"));
      out.confidence = v.get<std::string>();
      break;
    case kIterations: {
      // Accepts only integers that fit in i32. Out-of-range integers, such as 3000000000, get an
      // "invalid value … expected i32" message; floats such as 2.0 and non-numbers get a type
      // error.
      constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
      constexpr std::int64_t kHighest = std::numeric_limits<std::int32_t>::max();
      const bool in_range = (v.is_number_unsigned() && v.get<std::uint64_t>() <= static_cast<std::uint64_t>(kHighest)) ||
                            (v.is_number_integer() && !v.is_number_unsigned() && v.get<std::int64_t>() >= kLowest);
      if (!in_range) {
        if (v.is_number_integer()) {
          return base::Err("invalid value: " + base::json_io::found_value_text(value.scalar, kFoundValueStyle) +
                     ", expected i32" + position_text(value.end));
        }
        return base::Err(invalid_type(value, "i32"));
      }
      // Narrowing is exact here, because the range was checked above.
      out.iterations = static_cast<std::int32_t>(v.get<std::int64_t>());
      break;
    }
    case kEffective:
    case kFinalError:
    case kCalculatedDrop: {
      if (!v.is_number()) return base::Err(invalid_type(value, "f64"));
      double& slot = field == kEffective    ? out.effective_velocity_fps
                     : field == kFinalError ? out.final_error_mil
                                            : out.calculated_drop_mil;
      slot = v.get<double>();
      break;
    }
  }
  present = true;
  return {};
}

base::Result<TrueVelocityResponse> read_true_velocity(const base::json_io::LocatedValue& document) {
  TrueVelocityResponse response;
  // One flag per Field, used both for duplicate detection and for the required-field check.
  bool present[7] = {};
  if (document.is_object()) {
    for (const base::json_io::LocatedMember& member : document.members) {
      for (int f = 0; f < 7; ++f) {
        // Members with unknown names match no field and are ignored.
        if (member.name != kFieldNames[f]) continue;
        // A repeated name fails at the second occurrence, positioned at the end of its name.
        if (present[f]) {
          return base::Err("duplicate field `" + std::string(kFieldNames[f]) + "`" + position_text(member.name_end));
        }
        if (auto read = read_field(static_cast<Field>(f), member.value, response, present[f]); !read) {
          return base::Err(read.error());
        }
      }
    }
    // Required fields are checked only after every member is read, and a missing one is reported
    // at the end of the object.
    for (const Field required : kRequiredFields) {
      if (!present[required]) {
        return base::Err("missing field `" + std::string(kFieldNames[required]) + "`" + position_text(document.end));
      }
    }
    return response;
  }
  // The array form is positional and must have exactly seven elements. Fewer reports the length;
  // more reports "trailing characters" at the start of the eighth element.
  if (document.is_array()) {
    const std::size_t count = document.elements.size();
    if (count < 7) {
      return base::Err("invalid length " + std::to_string(count) +
                 ", expected struct TrueVelocityResponse with 7 elements" + position_text(document.end));
    }
    if (count > 7) return base::Err(std::string("trailing characters") + position_text(document.elements[7].start));
    for (int f = 0; f < 7; ++f) {
      if (auto read = read_field(static_cast<Field>(f), document.elements[f], response, present[f]); !read) {
        return base::Err(read.error());
      }
    }
    return response;
  }
  // Any other JSON kind, such as a string or number, is a type error for the whole struct.
  return base::Err(invalid_type(document, "struct TrueVelocityResponse"));
}

// ---- The exchange ----

ApiError transport_error(const HttpFailure& failure) {
  // Both an explicit timeout and an OS error of ETIMEDOUT become Timeout; every other failure
  // becomes Network with the failure's text.
  switch (failure.kind) {
    case HttpFailure::Kind::TimedOut:
      return ApiError::timeout();
    case HttpFailure::Kind::OsError:
      if (failure.os_error == ETIMEDOUT) return ApiError::timeout();
      return ApiError::network(failure.text);
    default:
      return ApiError::network(failure.text);
  }
}

// The body of a 2xx answer as text, or the read failure's text; any other
// status is ServerError with its body (empty when it could not be read).
base::Result<std::string, ApiError> exchange(const HttpRequest& request, std::string_view read_failure_prefix) {
  // A failure without a status is a transport failure. With a non-2xx status it becomes
  // ServerError with an empty body. With a 2xx status it means the body could not be read, and
  // becomes InvalidResponse with the prefix.
  auto response = perform_exchange(request);
  if (!response) {
    const HttpFailure& failure = response.error();
    if (!failure.status) return base::Err(transport_error(failure));
    const long status = *failure.status;
    if (status < 200 || status > 299) return base::Err(ApiError::server_error(static_cast<std::uint16_t>(status), ""));
    return base::Err(ApiError::invalid_response(std::string(read_failure_prefix) + failure.text));
  }
  // Checked before the status, so a non-2xx body that is not valid UTF-8 is dropped, not kept as
  // server text.
  const bool text = !base::json_io::find_invalid_utf8(response->body);
  if (response->status < 200 || response->status > 299) {
    return base::Err(ApiError::server_error(static_cast<std::uint16_t>(response->status),
                                      text ? std::move(response->body) : std::string()));
  }
  if (!text) {
    return base::Err(ApiError::invalid_response(std::string(read_failure_prefix) + "response body is not valid UTF-8"));
  }
  return std::move(response->body);
}

// The body size is capped at kTextBodyLimitBytes. error_statuses_fail is off, so exchange can read
// non-2xx answers and their bodies itself.
HttpRequest service_request(const std::string& url, std::chrono::seconds timeout) {
  HttpRequest request;
  request.url = url;
  request.time_limit = timeout;
  request.body_limit = kTextBodyLimitBytes;
  request.error_statuses_fail = false;
  return request;
}

}  // namespace

// Free text is passed through base::printable_text, and a server message through
// printable_server_text with a byte cap, before it is shown.
std::string ApiError::display() const {
  switch (kind) {
    case Kind::Network:
      return "Network error: " + base::printable_text(text);
    case Kind::Timeout:
      return "Request timed out";
    case Kind::InvalidResponse:
      return "Invalid response: " + base::printable_text(text);
    case Kind::ServerError:
      return "Server error " + std::to_string(status) + ": " +
             printable_server_text(message, kPrintedServerMessageBytes);
    case Kind::RequestError:
      return "Request error: " + base::printable_text(text);
  }
  // Reached only for a kind value outside the listed enumerators.
  return {};
}

// Required values are checked in a fixed order, and only the first missing one is reported. The
// builder is consumed (&&) because its values are moved into the request.
base::Result<TrajectoryRequest> TrajectoryRequestBuilder::build() && {
  if (!required_.bc_value) return base::Err("bc_value is required");
  if (!required_.bc_type) return base::Err("bc_type is required");
  if (!required_.bullet_mass) return base::Err("bullet_mass is required");
  if (!required_.muzzle_velocity) return base::Err("muzzle_velocity is required");
  if (!required_.target_distance) return base::Err("target_distance is required");
  request_.bc_value = *required_.bc_value;
  request_.bc_type = std::move(*required_.bc_type);
  request_.bullet_mass = *required_.bullet_mass;
  request_.muzzle_velocity = *required_.muzzle_velocity;
  request_.target_distance = *required_.target_distance;
  return std::move(request_);
}

// Letters, digits and *-._ stay as they are, a space becomes '+', and every other byte becomes %XX
// in upper-case hex. Each byte of a multi-byte UTF-8 character is encoded on its own; for example,
// "a b&" gives "a+b%26".
std::string form_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                       (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
    if (plain) {
      out += c;
    } else if (byte == ' ') {
      out += '+';
    } else {
      out += '%';
      // The high nibble selects the first hex digit and the low nibble the second; for example,
      // byte 0x26 gives "%26".
      out += kHex[byte >> 4];
      out += kHex[byte & 0x0F];
    }
  }
  return out;
}

// bc_value uses format_number rather than a fixed digit count, and bc_type is sent as given.
// Optional fields follow in a fixed order, each only when present.
std::string trajectory_query(const TrajectoryRequest& r) {
  Query q;
  q.add("bc_value", base::format_number(r.bc_value));
  q.add("bc_type", r.bc_type);
  q.add_fixed("bullet_mass", r.bullet_mass, 1, grams_to_grains);
  q.add_fixed("muzzle_velocity", r.muzzle_velocity, 1, mps_to_fps);
  q.add_fixed("target_distance", r.target_distance, 1, metres_to_yards);
  q.add_fixed("zero_distance", r.zero_distance, 1, metres_to_yards);
  q.add_fixed("wind_speed", r.wind_speed, 1, mps_to_mph);
  q.add_fixed("wind_angle", r.wind_angle, 1, as_is);
  q.add_fixed("temperature", r.temperature, 1, base::celsius_to_fahrenheit);
  q.add_fixed("pressure", r.pressure, 2, hpa_to_inhg);
  q.add_fixed("humidity", r.humidity, 1, as_is);
  q.add_fixed("altitude", r.altitude, 1, metres_to_feet);
  q.add_fixed("shooting_angle", r.shooting_angle, 1, as_is);
  q.add_fixed("latitude", r.latitude, 2, as_is);
  q.add_fixed("longitude", r.longitude, 2, as_is);
  q.add_fixed("shot_direction", r.shot_direction, 1, as_is);
  q.add_fixed("twist_rate", r.twist_rate, 1, as_is);
  q.add_fixed("bullet_diameter", r.bullet_diameter, 3, metres_to_inches);
  // A finite threshold is sent with one digit and no unit conversion. Minus infinity becomes the
  // deep sentinel above.
  if (r.ground_threshold) {
    const double ground = *r.ground_threshold;
    if (std::isfinite(ground)) {
      q.add("ground_threshold", base::format_fixed(ground, 1));
    } else if (ground < 0.0) {
      q.add("ground_threshold", kNoGroundThreshold);
    }
    // +inf and NaN name no ground level and are left out.
  }
  q.add_flag("enable_weather_zones", r.enable_weather_zones);
  q.add_flag("enable_3d_weather", r.enable_3d_weather);
  q.add_text("wind_shear_model", r.wind_shear_model);
  q.add_text("weather_zone_interpolation", r.weather_zone_interpolation);
  // Four digits keep short steps from rounding away once converted to yards.
  q.add_fixed("trajectory_step", r.trajectory_step, 4, metres_to_yards);
  return q.take();
}

// ordered_json keeps insertion order: the six required members first, then the optional numbers in
// array order. Absent optionals are omitted, and values are sent without any unit conversion.
std::string true_velocity_body(const TrueVelocityRequest& r) {
  nlohmann::ordered_json body;
  body["measured_drop_mil"] = r.measured_drop_mil;
  body["range_yd"] = r.range_yd;
  body["bc"] = r.bc;
  body["drag_model"] = r.drag_model;
  body["weight_gr"] = r.weight_gr;
  body["caliber"] = r.caliber;
  const std::pair<const char*, const std::optional<double>*> optional_numbers[] = {
      {"zero_range_yd", &r.zero_range_yd},     {"chrono_velocity_fps", &r.chrono_velocity_fps},
      {"altitude_ft", &r.altitude_ft},         {"temperature_f", &r.temperature_f},
      {"pressure_inhg", &r.pressure_inhg},     {"humidity", &r.humidity},
      {"sight_height_in", &r.sight_height_in},
  };
  for (const auto& [key, value] : optional_numbers) {
    if (*value) body[key] = **value;
  }
  if (r.use_bc_enhancement) body["use_bc_enhancement"] = *r.use_bc_enhancement;
  return base::json_io::write_compact(body);
}

// Reads leniently: only a non-JSON body, or a top level that is not an object or lacks an array
// under "trajectory", is an error.
base::Result<TrajectoryResponse, ApiError> trajectory_response_from_body(std::string_view body) {
  auto document = base::json_io::parse_json(body);
  if (!document) return base::Err(ApiError::invalid_response("JSON parse error: " + document.error().message()));
  const nlohmann::json& top = *document;
  const auto points = top.is_object() ? top.find("trajectory") : top.end();
  if (!top.is_object() || points == top.end() || !points->is_array()) {
    return base::Err(ApiError::invalid_response("Missing trajectory array"));
  }
  TrajectoryResponse response;
  for (const nlohmann::json& element : *points) {
    // Non-object elements, and points missing distance or velocity, are skipped silently. Drop,
    // drift, energy and time default to 0.
    if (!element.is_object()) continue;
    const auto distance_yd = number_member(element, "distance");
    const auto velocity_fps = number_member(element, "velocity");
    if (!distance_yd || !velocity_fps) continue;
    ApiTrajectoryPoint point;
    // Yards, inches, ft/s and ft·lbf from the service are converted back to metres, m/s and
    // joules.
    point.distance = *distance_yd * base::kMetresPerYard;
    point.drop = number_member(element, "drop").value_or(0.0) * base::kMetresPerInch;
    point.wind_drift = number_member(element, "wind_drift").value_or(0.0) * base::kMetresPerInch;
    point.velocity = *velocity_fps * base::kMetresPerFoot;
    point.energy = number_member(element, "energy").value_or(0.0) * base::kJoulesPerFootPound;
    point.time = number_member(element, "time").value_or(0.0);
    response.trajectory.push_back(point);
  }
  // A null value stands in when "results" is absent or not an object; number_member returns
  // nullopt on it, so every result field falls back.
  static const nlohmann::json kNoResults;
  const auto results_member = top.find("results");
  const nlohmann::json& results =
      results_member != top.end() && results_member->is_object() ? *results_member : kNoResults;
  response.barrel_angle = number_member(results, "barrel_angle").value_or(0.0) * base::kRadiansPerDegree;
  // Without time_of_flight, the last kept point's time is used, or 0 when no point was kept.
  if (const auto time = number_member(results, "time_of_flight")) {
    response.time_of_flight = *time;
  } else {
    response.time_of_flight = response.trajectory.empty() ? 0.0 : response.trajectory.back().time;
  }
  // max_height, final_velocity and final_energy stay unset when missing, rather than defaulting to
  // 0.
  if (const auto height = number_member(results, "max_height")) response.max_height = *height * base::kMetresPerInch;
  if (const auto velocity = number_member(results, "final_velocity")) {
    response.final_velocity = *velocity * base::kMetresPerFoot;
  }
  if (const auto energy = number_member(results, "final_energy")) {
    response.final_energy = *energy * base::kJoulesPerFootPound;
  }
  if (const auto confidence = top.find("bc_confidence"); confidence != top.end() && confidence->is_number()) {
    response.bc_confidence = confidence->get<double>();
  }
  // ml_corrections_applied wins whenever it exists, even with the wrong type; corrections_applied
  // is tried only when it is absent. Non-string names are dropped.
  auto corrections = top.find("ml_corrections_applied");
  if (corrections == top.end()) corrections = top.find("corrections_applied");
  if (corrections != top.end() && corrections->is_array()) {
    std::vector<std::string> names;
    for (const nlohmann::json& name : *corrections) {
      if (name.is_string()) names.push_back(name.get<std::string>());
    }
    response.corrections_applied = std::move(names);
  }
  return response;
}

base::Result<TrueVelocityResponse, ApiError> true_velocity_response_from_body(std::string_view body) {
  // The located parse keeps positions for read_true_velocity's messages. Parse errors and field
  // errors both get the "JSON parse error: " prefix.
  auto document = base::json_io::parse_located(body);
  if (!document) return base::Err(ApiError::invalid_response("JSON parse error: " + document.error().message()));
  auto response = read_true_velocity(*document);
  if (!response) return base::Err(ApiError::invalid_response("JSON parse error: " + response.error()));
  return std::move(response).value();
}

// Trailing slashes are removed so that each request path can be appended directly.
ApiClient::ApiClient(std::string_view base_url, std::uint64_t timeout_secs)
    : base_url_(without_trailing_slashes(base_url)),
      timeout_(std::chrono::duration_cast<std::chrono::seconds>(time_limit_of_seconds(timeout_secs))) {}

base::Result<TrajectoryResponse, ApiError> ApiClient::calculate_trajectory(const TrajectoryRequest& request) const {
  HttpRequest http = service_request(base_url_ + std::string(kCalculatePath) + "?" + trajectory_query(request),
                                     timeout_);
  http.headers = {{"Accept", "application/json"}, {"User-Agent", std::string(kUserAgent)}};
  // The empty prefix means a 2xx body that cannot be read is reported with the failure's own text
  // only.
  auto body = exchange(http, "");
  if (!body) return base::Err(std::move(body).error());
  return trajectory_response_from_body(*body);
}

base::Result<TrueVelocityResponse, ApiError> ApiClient::true_velocity(const TrueVelocityRequest& request) const {
  HttpRequest http = service_request(base_url_ + std::string(kTrueVelocityPath), timeout_);
  // A POST whose JSON body is built by true_velocity_body; read failures are prefixed "Failed to
  // read response: ".
  http.post = true;
  http.body = true_velocity_body(request);
  http.headers = {{"Content-Type", "application/json"},
                  {"Accept", "application/json"},
                  {"User-Agent", std::string(kUserAgent)}};
  auto body = exchange(http, "Failed to read response: ");
  if (!body) return base::Err(std::move(body).error());
  return true_velocity_response_from_body(*body);
}

}  // namespace orvane::online
