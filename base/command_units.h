// The command line's two unit systems, converted to SI and back, with the
// defaults and adjustment units the commands share.
//
// Under --units imperial the commands take ft/s, grains, inches (diameter,
// sight height, bullet length, twist), yards, °F, inHg, feet (altitude, bore
// height) and mph; under metric m/s, grams, millimetres, metres, °C, hPa,
// metres and m/s. CommandUnits turns one such value into SI (velocity_mps,
// mass_kg, ...), into the imperial unit whatever the system (velocity_fps,
// mass_gr, ..., for the outputs and models that are defined in imperial
// units), and an SI value back into the system's display unit
// (distance_from_m, ...), with the labels the reports print. Each conversion
// is the one multiplication or formula the reports are defined with, so the
// same input gives the same bits in every command; where a report is defined
// with another factor (the exact grain of the truing shot, inches as metres ÷
// 0.0254 in the point-blank and range tables) it says so where it converts.
#pragma once

#include <string_view>

#include "base/unit_factors.h"
#include "base/value_enums.h"

namespace orvane::base {

// Defaults of the shot that several commands share, in each system's units.
inline constexpr double kDefaultSightHeightIn = 2.0;
inline constexpr double kDefaultSightHeightMm = 50.0;
inline constexpr double kDefaultBoreHeightFt = 5.0;
inline constexpr double kDefaultBoreHeightM = 1.5;
// The linear powder model: the stated velocity was measured at 70 °F, and it
// changes by 1 ft/s per °F; the metric values are the same, converted.
inline constexpr double kDefaultPowderReferenceF = 70.0;
inline constexpr double kDefaultPowderReferenceC = 21.11111111111111;
inline constexpr double kDefaultPowderSensitivityFpsPerF = 1.0;
inline constexpr double kDefaultPowderSensitivityMpsPerC = 0.54864;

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
    return imperial ? fahrenheit_to_celsius(temperature) : temperature;
  }
  double pressure_hpa(double pressure) const {
    return imperial ? pressure * kHpaPerInHg : pressure;
  }
  // Altitude and bore height: feet or metres.
  double altitude_m(double altitude) const { return imperial ? altitude * kMetresPerFoot : altitude; }
  // Wind and target speeds: mph or m/s.
  double speed_mps(double speed) const { return imperial ? speed * kMetresPerSecondPerMph : speed; }
  // The slope of the linear powder model: ft/s per °F or m/s per °C, to m/s
  // per °C.
  double powder_sensitivity_mps_per_c(double sensitivity) const {
    return imperial ? sensitivity * kMetresPerFoot / kCelsiusDegreesPerFahrenheitDegree : sensitivity;
  }

  // Command line to imperial, whatever the system.
  double velocity_fps(double velocity) const { return imperial ? velocity : velocity / kMetresPerFoot; }
  double mass_gr(double mass) const { return imperial ? mass : mass * kGrainsPerGram; }
  double length_in(double length) const { return imperial ? length : length / kMillimetresPerInch; }
  double distance_yd(double distance) const { return imperial ? distance : distance / kMetresPerYard; }
  double temperature_f(double temperature) const {
    return imperial ? temperature : celsius_to_fahrenheit(temperature);
  }
  double pressure_inhg(double pressure) const { return imperial ? pressure : pressure / kHpaPerInHg; }
  double altitude_ft(double altitude) const { return imperial ? altitude : altitude / kMetresPerFoot; }
  double speed_mph(double speed) const {
    return imperial ? speed : speed / kMetresPerSecondPerMph;
  }

  // Imperial to the command line's display units.
  double velocity_from_fps(double fps) const { return imperial ? fps : fps * kMetresPerFoot; }
  double distance_from_yd(double yards) const { return imperial ? yards : yards * kMetresPerYard; }

  // SI to the command line's display units.
  double distance_from_m(double metres) const { return imperial ? metres / kMetresPerYard : metres; }
  double velocity_from_mps(double mps) const { return imperial ? mps / kMetresPerFoot : mps; }
  double energy_from_j(double joules) const { return imperial ? joules * kFootPoundsPerJoule : joules; }
  // The trajectory reports' sample drops: inches or metres.
  double drop_from_m(double metres) const { return imperial ? metres * kInchesPerMetre : metres; }

  std::string_view distance_label() const { return imperial ? "yd" : "m"; }
  std::string_view velocity_label() const { return imperial ? "fps" : "m/s"; }
  std::string_view energy_label() const { return imperial ? "ft-lb" : "J"; }
  std::string_view speed_label() const { return imperial ? "mph" : "m/s"; }
  std::string_view drop_label() const { return imperial ? "in" : "m"; }
  std::string_view system_name() const { return imperial ? "imperial" : "metric"; }

  // The defaults above in this system's units.
  double default_sight_height() const { return imperial ? kDefaultSightHeightIn : kDefaultSightHeightMm; }
  double default_bore_height() const { return imperial ? kDefaultBoreHeightFt : kDefaultBoreHeightM; }
  double default_powder_reference_temp() const {
    return imperial ? kDefaultPowderReferenceF : kDefaultPowderReferenceC;
  }
  double default_powder_sensitivity() const {
    return imperial ? kDefaultPowderSensitivityFpsPerF : kDefaultPowderSensitivityMpsPerC;
  }
};

// The angle factor and label of an adjustment unit in the tables, the dope
// card, the lead table and the wind card: 1000 MIL or 3438 MOA per radian
// (3438, rounded, not the aerodynamic-jump model's 3437.7467707849).
inline constexpr double kTableMoaPerRadian = 3438.0;
inline double per_radian(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? kTableMoaPerRadian : kMilPerRadian;
}
inline std::string_view adjustment_label(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? "MOA" : "MIL";
}
inline std::string_view adjustment_label_lower(AdjustmentUnit unit) {
  return unit == AdjustmentUnit::Moa ? "moa" : "mil";
}

}  // namespace orvane::base
