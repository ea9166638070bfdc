/*
 * Prepares a solver for one shot at construction time. The constructor recomputes caliber (in) and
 * weight (gr) from diameter and mass. It then adjusts the muzzle velocity, either from a
 * powder-temperature curve or from the linear sensitivity model, estimates the two inertias and
 * caches the geometry that the force model reuses. Wind segments are swapped in as a WindSock.
 * Station temperature and pressure are given as stored or resolved against the standard
 * atmosphere. The two debug forms of OrvaneError are built here too.
 */
#include "engine/cli_api.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/text_format.h"
#include "engine/atmosphere.h"

namespace orvane::engine {
namespace {

// Curve segments narrower than double epsilon in temperature are treated as a step, so nothing is
// divided by them.
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// Orders powder-curve points by temperature for reading; a NaN temperature
// compares equal to every other.
bool colder(const PowderCurvePoint& a, const PowderCurvePoint& b) {
  return a.temperature_c < b.temperature_c;
}

// Reads the muzzle velocity at reading_temp_c by linear interpolation between neighbouring points,
// held to the end points outside the curve. The caller guarantees a non-empty curve. Example:
// points (0 °C, 800) and (20 °C, 820) read at 5 °C give 800 + 20·5/20 = 805 m/s. An already
// ascending curve is read in place; otherwise a sorted copy is read.
double read_powder_curve(const std::vector<PowderCurvePoint>& stored, double reading_temp_c) {
  bool ascending = true;
  for (std::size_t i = 1; i < stored.size(); ++i) {
    // A NaN anywhere, or a temperature below its predecessor, needs the
    // sorted copy.
    if (!(stored[i].temperature_c >= stored[i - 1].temperature_c)) ascending = false;
  }
  // A one-point curve never enters the loop above, so a NaN first temperature is also caught here.
  if (std::isnan(stored.front().temperature_c)) ascending = false;
  std::vector<PowderCurvePoint> sorted_copy;
  const std::vector<PowderCurvePoint>* points = &stored;
  if (!ascending) {
    sorted_copy = stored;
    // A NaN key compares equal to everything, which is not a strict weak
    // order; insertion sort is stable and well defined for any comparison.
    for (std::size_t i = 1; i < sorted_copy.size(); ++i) {
      PowderCurvePoint moving = sorted_copy[i];
      std::size_t j = i;
      while (j > 0 && colder(moving, sorted_copy[j - 1])) {
        sorted_copy[j] = sorted_copy[j - 1];
        --j;
      }
      sorted_copy[j] = moving;
    }
    points = &sorted_copy;
  }
  const std::vector<PowderCurvePoint>& p = *points;
  const double c = reading_temp_c;
  // A NaN reading temperature defeats every comparison below, so it takes the last point's
  // velocity directly.
  if (std::isnan(c)) return p.back().velocity_mps;
  if (c <= p.front().temperature_c) return p.front().velocity_mps;
  if (c >= p.back().temperature_c) return p.back().velocity_mps;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) {
    if (c <= p[i + 1].temperature_c) {
      const double span = p[i + 1].temperature_c - p[i].temperature_c;
      // Two points at the same temperature: the later point's velocity is given instead of
      // dividing by zero.
      if (std::fabs(span) < kEpsilon) return p[i + 1].velocity_mps;
      return p[i].velocity_mps +
             (p[i + 1].velocity_mps - p[i].velocity_mps) * (c - p[i].temperature_c) / span;
    }
  }
  // Reached only when a NaN temperature in the curve defeats the comparisons above.
  return p.back().velocity_mps;
}

bool finite_positive(double v) { return std::isfinite(v) && v > 0.0; }

}  // namespace

std::string OrvaneError::debug() const {
  return "OrvaneError { message: " + base::debug_quote(message) + " }";
}

std::string OrvaneError::debug_alternate() const {
  return "OrvaneError {\n    message: " + base::debug_quote(message) + ",\n}";
}

TrajectorySolver::TrajectorySolver(BallisticInputs inputs_, WindConditions wind_,
                                   AtmosphericConditions atmosphere_,
                                   bool station_conditions_resolved_)
    : inputs(std::move(inputs_)),
      wind(wind_),
      atmosphere(atmosphere_),
      station_conditions_resolved(station_conditions_resolved_) {
  // Always overwritten from diameter and mass, whatever the record held; the cluster-BC choice in
  // the force model reads these two fields.
  inputs.caliber_inches = inputs.bullet_diameter / base::kMetresPerInch;
  inputs.weight_grains = inputs.bullet_mass / base::kKgPerGrain;

  // A curve takes precedence over linear sensitivity, and an empty curve leaves the velocity as
  // given. The reading temperature is powder_temp, else the station temperature.
  if (inputs.powder_temp_curve) {
    if (!inputs.powder_temp_curve->empty()) {
      const double reading = inputs.powder_temp.value_or(inputs.temperature);
      inputs.muzzle_velocity = read_powder_curve(*inputs.powder_temp_curve, reading);
    }
  } else if (inputs.use_powder_sensitivity) {
    // Example: 10 °C above a 15 °C reference at 1.5 m/s per °C adds 15 m/s.
    inputs.muzzle_velocity +=
        (inputs.temperature - inputs.powder_reference_temp) * inputs.powder_temp_sensitivity;
  }

  const double m = inputs.bullet_mass;
  const double d = inputs.bullet_diameter;
  const double length = inputs.bullet_length;
  // Both inertias stay 0 unless mass, diameter and length are finite and positive and both
  // products come out finite and positive.
  if (finite_positive(m) && finite_positive(d) && finite_positive(length)) {
    const double r = d / 2.0;
    const double ia = 0.4 * m * r * r;
    const double it = 0.85 * m * (length * length + 3.0 * r * r) / 12.0;
    if (finite_positive(ia) && finite_positive(it)) {
      axial_inertia = ia;
      transverse_inertia = it;
    }
  }
  use_cluster_bc = inputs.use_cluster_bc;
  // The force model reuses this only while angle, latitude, azimuth and altitude still match bit
  // for bit; otherwise it recomputes its own.
  shot_geometry_ = derivatives::ShotGeometry::of(inputs.shooting_angle, inputs.latitude,
                                                 inputs.shot_azimuth, atmosphere.altitude);
}

void TrajectorySolver::set_wind_segments(std::vector<WindSegment> segments) {
  // An empty list clears segmented wind, so the force model falls back to constant or sheared
  // wind.
  if (segments.empty()) {
    wind_sock.reset();
    return;
  }
  wind_sock = WindSock::from_segments(std::move(segments));
}

std::pair<double, double> TrajectorySolver::station_temperature_pressure() const {
  if (station_conditions_resolved) return {atmosphere.temperature, atmosphere.pressure};
  return atmosphere::resolve_station_conditions(atmosphere.temperature, atmosphere.pressure,
                                                atmosphere.altitude);
}

}  // namespace orvane::engine
