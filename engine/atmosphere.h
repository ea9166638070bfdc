// The station atmosphere: the ICAO standard atmosphere that replaces "unset"
// sea-level station values at a station's altitude, and the density and
// speed of sound of humid air (CIPM-2007 density, IAPWS saturation vapour
// pressure). A solve calls both once; the force model walks the same layer
// table along the flight. Pure functions that cannot fail.
#pragma once

#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "base/float_bounds.h"

namespace orvane::engine::atmosphere {

// One layer of the standard atmosphere.
struct AtmosphereLayer {
  double base_height_m;       // geopotential height of the base, Hb
  double base_temperature_k;  // Tb
  double base_pressure_pa;    // Pb
  double lapse_rate_k_per_m;  // L
};

// The standard atmosphere at sea level.
inline constexpr double kStandardTemperatureC = 15.0;
inline constexpr double kStandardTemperatureK = 288.15;
inline constexpr double kStandardPressureHpa = 1013.25;
inline constexpr double kStandardDensityKgM3 = 1.225;

inline constexpr std::array<AtmosphereLayer, 7> kStandardLayers{{
    {0.0, kStandardTemperatureK, 101325.0, -0.0065},
    {11000.0, 216.65, 22632.1, 0.0},
    {20000.0, 216.65, 5474.89, 0.001},
    {32000.0, 228.65, 868.02, 0.0028},
    {47000.0, 270.65, 110.91, 0.0},
    {51000.0, 270.65, 66.94, -0.0028},
    {71000.0, 214.65, 3.96, -0.002},
}};

// The altitudes the standard atmosphere covers; beyond them it holds the
// value at the nearer end.
inline constexpr double kLowestAltitudeM = -5000.0;
inline constexpr double kHighestAltitudeM = 84000.0;

inline constexpr double kEarthRadiusGeopotentialM = 6356766.0;
inline constexpr double kStandardGravityMps2 = 9.80665;
inline constexpr double kDryAirGasConstant = 287.0531;  // J/(kg·K)
inline constexpr double kZeroLapseRate = 1e-10;         // |L| below this counts as zero
inline constexpr double kKelvinOffset = 273.15;
// A pressure that is divided by is first raised to at least this, the
// smallest positive normal double, so that a zero pressure gives a finite
// value instead of a division by zero.
inline constexpr double kPressureFloorPa = std::numeric_limits<double>::min();  // 2.2250738585072014e-308

// Geopotential height of a geometric height.
inline double geopotential_height_m(double height_m) {
  return height_m * kEarthRadiusGeopotentialM / (height_m + kEarthRadiusGeopotentialM);
}

struct StandardAtmosphere {
  double temperature_k;
  double pressure_pa;
};
// The ICAO standard temperature and pressure at a geometric altitude,
// clamped to [−5000, 84000] m.
StandardAtmosphere standard_atmosphere_at(double altitude_m);

// Station temperature (°C) and pressure (hPa), with a value that still holds
// the sea-level standard (within 0.1 °C of 15 °C, within 0.5 hPa of
// 1013.25 hPa) replaced by the standard value at the altitude, when the
// altitude differs from 0 by more than 1 m.
std::pair<double, double> resolve_station_conditions(double temperature_c, double pressure_hpa,
                                                     double altitude_m);

inline constexpr double kCriticalTemperatureK = 647.096;
inline constexpr double kCriticalPressureHpa = 220640.0;
inline constexpr double kMinVapourTemperatureK = 173.15;

// Saturation vapour pressure (hPa, IAPWS) at a temperature in kelvin,
// clamped below at 173.15 K. Inline: the force model calls it once per
// stage.
inline double saturation_vapour_pressure_hpa(double temperature_k) {
  const double t = base::larger_of(temperature_k, kMinVapourTemperatureK);
  constexpr double kInverseCriticalTemperature = 1.0 / kCriticalTemperatureK;
  const double tau = 1.0 - t * kInverseCriticalTemperature;
  // τ^1.5, τ^3, τ^3.5, τ^4 and τ^7.5 from √τ and products.
  const double root = std::sqrt(tau);
  const double tau3 = tau * tau * tau;
  const double tau4 = tau3 * tau;
  const double tau7 = tau4 * tau3;
  const double sum = -7.85951783 * tau + 1.84408259 * tau * root - 11.7866497 * tau3 +
                     22.6807411 * tau3 * root - 15.9618719 * tau4 + 1.80122502 * tau7 * root;
  return kCriticalPressureHpa * std::exp((kCriticalTemperatureK / t) * sum);
}

// Air density (kg/m³) and speed of sound (m/s) of humid air from the
// temperature (°C), pressure (hPa) and relative humidity (percent, clamped
// to [0, 100]).
std::pair<double, double> calculate_atmosphere(double temperature_c, double pressure_hpa,
                                               double humidity_percent);

// Only the density of calculate_atmosphere.
double air_density_kg_m3(double temperature_c, double pressure_hpa, double humidity_percent);

}  // namespace orvane::engine::atmosphere
