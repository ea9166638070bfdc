// The command line's two unit systems, converted to SI and back.
//
// Under --units imperial the commands take ft/s, grains, inches (diameter,
// sight height, bullet length), yards, °F, inHg, feet and mph; under metric
// m/s, grams, millimetres, metres, °C, hPa, metres and m/s. CommandUnits
// turns one such value into SI (velocity_mps, mass_kg, ...) and an SI value
// back into the command line's display unit (distance_from_m, ...), with the
// labels the tables print. Each conversion is the one multiplication or
// formula the reports are defined with, so the same input gives the same
// bits in every command.
#pragma once

#include <string_view>

#include "base/unit_factors.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::cli {

inline constexpr double kMetresPerCentimetre = 0.01;

struct CommandUnits {
  bool imperial = true;

  explicit CommandUnits(UnitSystem units) : imperial(units == UnitSystem::Imperial) {}

  // Command line to SI.
  double velocity_mps(double velocity) const { return imperial ? velocity * kMetresPerFoot : velocity; }
  double mass_kg(double mass) const {
    return imperial ? mass * kKgPerGrain : mass * kKilogramsPerGram;
  }
  // Diameter, sight height and bullet length: inches or millimetres.
  double length_m(double length) const {
    return imperial ? length * kMetresPerInch : length * kMetresPerMillimetre;
  }
  // Ranges and zero distances: yards or metres.
  double distance_m(double distance) const { return imperial ? distance * kMetresPerYard : distance; }
  double temperature_c(double temperature) const {
    return imperial ? (temperature - 32.0) * 5.0 / 9.0 : temperature;
  }
  double pressure_hpa(double pressure) const {
    return imperial ? pressure * kHpaPerInHg : pressure;
  }
  double altitude_m(double altitude) const { return imperial ? altitude * kMetresPerFoot : altitude; }
  double speed_mps(double speed) const { return imperial ? speed * kMetresPerSecondPerMph : speed; }

  // SI to the command line's display units.
  double distance_from_m(double metres) const { return imperial ? metres / kMetresPerYard : metres; }
  double velocity_from_mps(double mps) const { return imperial ? mps / kMetresPerFoot : mps; }
  double energy_from_j(double joules) const { return imperial ? joules * kFootPoundsPerJoule : joules; }

  std::string_view distance_label() const { return imperial ? "yd" : "m"; }
  std::string_view velocity_label() const { return imperial ? "fps" : "m/s"; }
  std::string_view energy_label() const { return imperial ? "ft-lb" : "J"; }
  std::string_view speed_label() const { return imperial ? "mph" : "m/s"; }
  std::string_view system_name() const { return imperial ? "imperial" : "metric"; }
};

// The angle factor and label of an adjustment unit: 1000 MIL or 3438 MOA
// per radian.
inline constexpr double kMoaPerRadian = 3438.0;
inline double per_radian(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? kMoaPerRadian : kMilPerRadian;
}
inline std::string_view adjustment_label(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? "MOA" : "MIL";
}
inline std::string_view adjustment_label_lower(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? "moa" : "mil";
}

}  // namespace orvane::cli
