// The client of the online calculation service.
//
// ApiClient holds the service's address (every trailing "/" removed) and the
// time limit of one exchange; it keeps no connection, and each call makes one
// fresh exchange with no retry:
//
//   - calculate_trajectory: GET {base}/v1/calculate with the request as 24
//     query parameters at most, in a fixed order, converted to imperial units
//     with fixed digits, each key and value form-encoded; the JSON answer is
//     read leniently (points without a distance or a velocity are skipped,
//     missing values default) and converted back to SI units.
//   - true_velocity: POST {base}/v1/true-velocity with the request as one
//     compact JSON object (absent optional fields left out); the answer is
//     read strictly: a JSON object (or an array of the seven values) with
//     every required field, no field twice, each of its kind.
//
// Headers: Accept (and Content-Type for the POST) "application/json" and the
// User-Agent kUserAgent. A final status outside 200-299 is ServerError with
// the body read as text (bounded like an answer; empty when unreadable); it
// is never a transport failure. A time limit of 0 seconds runs out at once,
// before anything is sent; limits beyond a day are held at a day.
//
// Failures before a final response: the time limit, or an operating-system
// time-out of the connection, is Timeout; any other operating-system error is
// Network with the system's text; every other client failure is Network with
// the client's text. ApiError::display() is the text the commands print;
// what came from the server in it is made printable there (control
// characters replaced, the message cut to about 1 KiB), while `message`
// keeps the body as received.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/version.h"

namespace orvane::online {

inline constexpr std::string_view kUserAgent = "orvane-cli/" ORVANE_VERSION_TEXT;
inline constexpr std::string_view kCalculatePath = "/v1/calculate";
inline constexpr std::string_view kTrueVelocityPath = "/v1/true-velocity";
// A server's error message is printed at most this long.
inline constexpr std::size_t kPrintedServerMessageBytes = 1024;

struct ApiError {
  enum class Kind { Network, Timeout, InvalidResponse, ServerError, RequestError };
  Kind kind = Kind::Network;
  std::string text;       // Network, InvalidResponse, RequestError
  std::uint16_t status = 0;  // ServerError
  std::string message;    // ServerError: the body as received

  static ApiError network(std::string text) { return {Kind::Network, std::move(text)}; }
  static ApiError timeout() { return {Kind::Timeout}; }
  static ApiError invalid_response(std::string text) { return {Kind::InvalidResponse, std::move(text)}; }
  static ApiError server_error(std::uint16_t status, std::string message) {
    return {Kind::ServerError, {}, status, std::move(message)};
  }
  static ApiError request_error(std::string text) { return {Kind::RequestError, std::move(text)}; }

  // "Network error: ...", "Request timed out", "Invalid response: ...",
  // "Server error {status}: {message}", "Request error: ...", printable.
  std::string display() const;
};

// The question of calculate_trajectory, in SI units (mass in grams).
struct TrajectoryRequest {
  double bc_value = 0.0;
  std::string bc_type;
  double bullet_mass = 0.0;      // g
  double muzzle_velocity = 0.0;  // m/s
  double target_distance = 0.0;  // m
  std::optional<double> zero_distance;   // m
  std::optional<double> wind_speed;      // m/s
  std::optional<double> wind_angle;      // degrees, where the wind comes from
  std::optional<double> temperature;     // °C
  std::optional<double> pressure;        // hPa
  std::optional<double> humidity;        // percent
  std::optional<double> altitude;        // m
  std::optional<double> shooting_angle;  // degrees, uphill positive
  std::optional<double> latitude;        // degrees
  std::optional<double> longitude;       // degrees
  std::optional<double> shot_direction;  // degrees azimuth
  std::optional<double> twist_rate;      // inches per turn
  std::optional<double> bullet_diameter;   // m
  std::optional<double> ground_threshold;  // m; -inf for no ground
  std::optional<bool> enable_weather_zones;
  std::optional<bool> enable_3d_weather;
  std::optional<std::string> wind_shear_model;
  std::optional<std::string> weather_zone_interpolation;
  std::optional<double> trajectory_step;  // m
};

// Fills a TrajectoryRequest slot by slot; build() demands the first five.
class TrajectoryRequestBuilder {
 public:
#define ORVANE_REQUEST_SETTER(slots, field, type)               \
  TrajectoryRequestBuilder field(type value) && {               \
    slots.field = std::move(value);                             \
    return std::move(*this);                                    \
  }
  ORVANE_REQUEST_SETTER(required_, bc_value, double)
  ORVANE_REQUEST_SETTER(required_, bc_type, std::string)
  ORVANE_REQUEST_SETTER(required_, bullet_mass, double)
  ORVANE_REQUEST_SETTER(required_, muzzle_velocity, double)
  ORVANE_REQUEST_SETTER(required_, target_distance, double)
  ORVANE_REQUEST_SETTER(request_, zero_distance, double)
  ORVANE_REQUEST_SETTER(request_, wind_speed, double)
  ORVANE_REQUEST_SETTER(request_, wind_angle, double)
  ORVANE_REQUEST_SETTER(request_, temperature, double)
  ORVANE_REQUEST_SETTER(request_, pressure, double)
  ORVANE_REQUEST_SETTER(request_, humidity, double)
  ORVANE_REQUEST_SETTER(request_, altitude, double)
  ORVANE_REQUEST_SETTER(request_, shooting_angle, double)
  ORVANE_REQUEST_SETTER(request_, latitude, double)
  ORVANE_REQUEST_SETTER(request_, longitude, double)
  ORVANE_REQUEST_SETTER(request_, shot_direction, double)
  ORVANE_REQUEST_SETTER(request_, twist_rate, double)
  ORVANE_REQUEST_SETTER(request_, bullet_diameter, double)
  ORVANE_REQUEST_SETTER(request_, ground_threshold, double)
  ORVANE_REQUEST_SETTER(request_, enable_weather_zones, bool)
  ORVANE_REQUEST_SETTER(request_, enable_3d_weather, bool)
  ORVANE_REQUEST_SETTER(request_, wind_shear_model, std::string)
  ORVANE_REQUEST_SETTER(request_, weather_zone_interpolation, std::string)
  ORVANE_REQUEST_SETTER(request_, trajectory_step, double)
#undef ORVANE_REQUEST_SETTER

  // The request, or "{field} is required" for the first empty one of
  // bc_value, bc_type, bullet_mass, muzzle_velocity, target_distance.
  base::Result<TrajectoryRequest> build() &&;

 private:
  // The five fields the request cannot go without, held until build()
  // checks them; every optional field goes straight into the request.
  struct Required {
    std::optional<double> bc_value;
    std::optional<std::string> bc_type;
    std::optional<double> bullet_mass;
    std::optional<double> muzzle_velocity;
    std::optional<double> target_distance;
  };
  Required required_;
  TrajectoryRequest request_;
};

struct ApiTrajectoryPoint {
  double distance = 0.0;    // m
  double drop = 0.0;        // m
  double wind_drift = 0.0;  // m
  double velocity = 0.0;    // m/s
  double energy = 0.0;      // J
  double time = 0.0;        // s
};

struct TrajectoryResponse {
  std::vector<ApiTrajectoryPoint> trajectory;
  double barrel_angle = 0.0;    // rad
  double time_of_flight = 0.0;  // s
  std::optional<double> bc_confidence;  // a fraction
  std::optional<std::vector<std::string>> corrections_applied;
  std::optional<double> max_height;      // m
  std::optional<double> final_velocity;  // m/s
  std::optional<double> final_energy;    // J
};

// The question of true_velocity, in imperial units and MIL as its keys say.
struct TrueVelocityRequest {
  double measured_drop_mil = 0.0;
  double range_yd = 0.0;
  double bc = 0.0;
  std::string drag_model;  // "G1" or "G7"
  double weight_gr = 0.0;
  double caliber = 0.0;  // inches
  std::optional<double> zero_range_yd;
  std::optional<double> chrono_velocity_fps;
  std::optional<double> altitude_ft;
  std::optional<double> temperature_f;
  std::optional<double> pressure_inhg;
  std::optional<double> humidity;
  std::optional<double> sight_height_in;
  std::optional<bool> use_bc_enhancement;
};

struct TrueVelocityResponse {
  double effective_velocity_fps = 0.0;
  std::optional<double> velocity_adjustment_fps;
  std::optional<double> adjustment_percent;
  std::string confidence;
  std::int32_t iterations = 0;
  double final_error_mil = 0.0;
  double calculated_drop_mil = 0.0;
};

class ApiClient {
 public:
  ApiClient(std::string_view base_url, std::uint64_t timeout_secs);

  const std::string& base_url() const { return base_url_; }
  std::chrono::seconds timeout() const { return timeout_; }

  base::Result<TrajectoryResponse, ApiError> calculate_trajectory(const TrajectoryRequest& request) const;
  base::Result<TrueVelocityResponse, ApiError> true_velocity(const TrueVelocityRequest& request) const;

 private:
  std::string base_url_;
  std::chrono::seconds timeout_;
};

// The wire forms, for the tests: the query string (without "?") and the
// JSON body; and the answers read from their body text.
std::string trajectory_query(const TrajectoryRequest& request);
std::string true_velocity_body(const TrueVelocityRequest& request);
base::Result<TrajectoryResponse, ApiError> trajectory_response_from_body(std::string_view body);
base::Result<TrueVelocityResponse, ApiError> true_velocity_response_from_body(std::string_view body);

// application/x-www-form-urlencoded form of one key or value: ASCII letters,
// digits and * - . _ stay, a blank becomes "+", every other byte %XX.
std::string form_encode(std::string_view text);

}  // namespace orvane::online
