// A saved shooter profile and its file form.
//
// ProfileData holds one named set of shooting inputs. Every number is in the
// unit system named by `units` ("imperial": ft/s, grains, inches, yards, °F,
// inHg, feet, mph; "metric": m/s, grams, mm, metres, °C, hPa, metres, m/s);
// humidity is percent and angles are degrees in both, and the velocities of
// `bc_segments` are m/s in both. The record checks none of its values.
//
// The file form is one pretty-printed JSON object (two-space indent, no line
// feed after the closing brace) with the 25 fields in declared order; the
// optional fields up to `created` are written as null when absent, the later
// ones only when present. The reader also takes the array form (values in
// declared order, the first six required), ignores unknown keys, refuses a
// repeated known key, and reports every fault with its line and column.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "engine/atmosphere.h"

namespace orvane::profiles {

// One velocity band of a profile: the BC that applies and a velocity in m/s.
struct ProfileBcSegment {
  double bc = 0.0;
  double velocity_mps = 0.0;
  friend bool operator==(const ProfileBcSegment&, const ProfileBcSegment&) = default;
};

// One point of a profile's custom drag curve.
struct ProfileDragPoint {
  double mach = 0.0;
  double cd = 0.0;
  friend bool operator==(const ProfileDragPoint&, const ProfileDragPoint&) = default;
};

// The value `units` takes when a file does not name one.
std::string default_unit_system();  // "imperial"

// The defaults of the atmosphere fields when a file leaves them out.
inline constexpr double kImperialDefaultTemperatureF = 59.0;
inline constexpr double kImperialDefaultPressureInHg = 29.92;
inline constexpr double kMetricDefaultTemperatureC = engine::atmosphere::kStandardTemperatureC;
inline constexpr double kMetricDefaultPressureHpa = engine::atmosphere::kStandardPressureHpa;
inline constexpr double kDefaultHumidityPercent = 50.0;
inline constexpr double kDefaultAltitude = 0.0;

struct ProfileData {
  std::string name;
  double velocity = 0.0;
  double bc = 0.0;
  double mass = 0.0;
  double diameter = 0.0;
  std::string drag_model;  // "G1", "G7" or "CUSTOM"
  std::optional<double> twist_rate;
  std::optional<double> sight_height;
  std::optional<double> zero_distance;
  std::string units = default_unit_system();
  double temperature = kImperialDefaultTemperatureF;
  double pressure = kImperialDefaultPressureInHg;
  double humidity = kDefaultHumidityPercent;
  double altitude = kDefaultAltitude;
  std::optional<std::string> bullet_name;
  std::optional<std::string> created;  // whole seconds since the Unix epoch
  std::optional<double> wind_speed;
  std::optional<double> wind_direction;
  std::optional<double> shooting_angle;
  std::optional<double> auto_zero;
  std::optional<bool> twist_right;
  std::optional<bool> use_bc_segments;
  std::optional<double> bullet_length;
  std::optional<std::vector<ProfileBcSegment>> bc_segments;
  std::optional<std::vector<ProfileDragPoint>> drag_curve;

  friend bool operator==(const ProfileData&, const ProfileData&) = default;
};

// The file text of a record. Cannot fail; a non-finite number is written as
// null (the store refuses such records before writing them).
std::string profile_to_json(const ProfileData& profile);

// Reads a record from its file text. The error is the reader's message with
// the place where reading stopped, e.g.
// "missing field `drag_model` at line 12 column 1".
base::Result<ProfileData> profile_from_json(std::string_view text);

// The name of the first number of the record that is not finite ("altitude",
// "bc_segments[2].bc", ...), or nothing when every number is finite.
std::optional<std::string> first_non_finite_field(const ProfileData& profile);

}  // namespace orvane::profiles
