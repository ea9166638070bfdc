/*
 * Standard-atmosphere lookup and humid-air properties. standard_atmosphere_at clamps a geometric
 * altitude, converts it to geopotential height, picks its layer from kStandardLayers and applies
 * that layer's lapse law. resolve_station_conditions uses the result to replace station values
 * that still equal sea-level standard. calculate_atmosphere turns temperature, pressure and
 * humidity into density and speed of sound through a vapour mole fraction and a compressibility
 * factor.
 */
#include "engine/atmosphere.h"

#include <algorithm>
#include <cmath>

namespace orvane::engine::atmosphere {
namespace {

double clamp_altitude(double h) { return std::clamp(h, kLowestAltitudeM, kHighestAltitudeM); }

// Mole fraction of water vapour (CIPM-2007 enhancement factor).
double vapour_mole_fraction(double temperature_c, double pressure_pa, double humidity_percent,
                            double saturation_hpa) {
  // Humidity is clamped to a fraction in [0, 1]. The saturation pressure is converted from hPa to
  // Pa, the pressure divisor is floored so it is never zero, and the result is capped at 1.
  const double h = std::clamp(humidity_percent, 0.0, 100.0) / 100.0;
  const double f = 1.00062 + 3.14e-8 * pressure_pa + 5.6e-7 * temperature_c * temperature_c;
  return std::fmin(h * f * 100.0 * saturation_hpa / std::fmax(pressure_pa, kPressureFloorPa),
                   1.0);
}

}  // namespace

StandardAtmosphere standard_atmosphere_at(double altitude_m) {
  const double h = clamp_altitude(altitude_m);
  // The clamp is applied again after conversion, so the geopotential height also stays within the
  // table's covered range.
  const double geopotential = clamp_altitude(geopotential_height_m(h));
  std::size_t layer = 0;
  // Takes the last layer whose base lies at or below the height; this relies on the table being
  // ordered by base height.
  for (std::size_t i = 0; i < kStandardLayers.size(); ++i)
    if (kStandardLayers[i].base_height_m <= geopotential) layer = i;
  const AtmosphereLayer& l = kStandardLayers[layer];
  const double dh = geopotential - l.base_height_m;
  // Example: 1000 m gives a geopotential height of about 999.84 m in layer 0, so t ≈ 288.15 −
  // 0.0065·999.84 ≈ 281.65 K.
  const double t = l.base_temperature_k + l.lapse_rate_k_per_m * dh;
  double p;
  // Isothermal layers use the exponential law; the power law would divide by a zero lapse rate.
  if (std::fabs(l.lapse_rate_k_per_m) < kZeroLapseRate) {
    p = l.base_pressure_pa *
        std::exp(-kStandardGravityMps2 * dh / (kDryAirGasConstant * l.base_temperature_k));
  } else {
    p = l.base_pressure_pa * std::pow(t / l.base_temperature_k,
                                      -kStandardGravityMps2 /
                                          (kDryAirGasConstant * l.lapse_rate_k_per_m));
  }
  return {t, p};
}

std::pair<double, double> resolve_station_conditions(double temperature_c, double pressure_hpa,
                                                     double altitude_m) {
  // The unclamped altitude decides; NaN compares false and changes nothing.
  if (!(std::fabs(altitude_m) > 1.0)) return {temperature_c, pressure_hpa};
  const StandardAtmosphere standard = standard_atmosphere_at(altitude_m);
  double t = temperature_c;
  double p = pressure_hpa;
  // Example: 15.05 °C at 1000 m becomes about 8.5 °C, while 14.8 °C is kept as given.
  if (std::fabs(t - kStandardTemperatureC) < 0.1) t = standard.temperature_k - kKelvinOffset;
  if (std::fabs(p - kStandardPressureHpa) < 0.5) p = standard.pressure_pa / 100.0;
  return {t, p};
}

std::pair<double, double> calculate_atmosphere(double temperature_c, double pressure_hpa,
                                               double humidity_percent) {
  const double t_k = temperature_c + kKelvinOffset;
  const double p_pa = pressure_hpa * 100.0;
  const double p_safe = std::fmax(p_pa, kPressureFloorPa);
  // The clamped temperature feeds only the compressibility terms; density and speed of sound use
  // the unclamped t_k.
  const double t_clamped = std::fmax(t_k, kMinVapourTemperatureK);
  const double p_sv = saturation_vapour_pressure_hpa(t_k);
  const double x_v = vapour_mole_fraction(temperature_c, p_pa, humidity_percent, p_sv);

  const double tc = t_clamped - kKelvinOffset;
  const double q = p_safe / t_clamped;
  const double z = 1.0 -
                   q * (1.58123e-6 - 2.9331e-8 * tc + 1.1043e-10 * tc * tc +
                        (5.707e-6 - 2.051e-8 * tc) * x_v + (1.9898e-4 - 2.376e-6 * tc) * x_v * x_v) +
                   q * q * (1.83e-11 - 7.65e-9 * x_v * x_v);
  const double density =
      p_safe * 0.02896546 / (z * 8.314472 * t_k) * (1.0 - 0.37804267565576366 * x_v);
  const double speed_of_sound =
      std::sqrt(1.4 * (1.0 - 0.062 * x_v) * kDryAirGasConstant * (1.0 + 0.378 * x_v) * t_k);
  return {density, speed_of_sound};
}

double air_density_kg_m3(double temperature_c, double pressure_hpa, double humidity_percent) {
  // Discards the speed of sound that calculate_atmosphere also computes.
  return calculate_atmosphere(temperature_c, pressure_hpa, humidity_percent).first;
}

}  // namespace orvane::engine::atmosphere
