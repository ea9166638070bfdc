/*
 * Computes the projectile's acceleration for the integrator. A ForceModel is built from the
 * solver, the constant wind and the station air. It chooses once the wind source (segments,
 * constant or height-sheared) and the BC source (velocity segments, Mach table, G7 cluster factors
 * or constant). It also takes the geometry constants, reusing the solver's cached ShotGeometry
 * when its inputs match bit for bit. acceleration() walks the standard atmosphere from the start
 * air to the projectile's height and derives Mach from a humidity-corrected speed of sound. It
 * then adds drag to gravity, and optionally Coriolis and Magnus terms.
 */
#include "engine/derivatives.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <limits>
#include <numbers>

#include "base/float_bounds.h"
#include "base/std_streams.h"
#include "base/unit_factors.h"
#include "engine/atmosphere.h"
#include "engine/cli_api.h"
#include "engine/stability.h"

namespace orvane::engine::derivatives {
namespace {

// The K of the retardation formula in acceleration().
constexpr double kRetardationConstant = 2.08551e-4;
// Below this air-relative speed only gravity acts, so nothing is divided by the speed.
constexpr double kMinAirSpeedMps = 0.001;
// Floor on every BC, keeping the retardation's denominator positive.
constexpr double kMinBc = 1e-6;
constexpr double kEarthRotationRadS = 7.2921159e-5;
constexpr double kShearReferenceHeightM = 10.0;
constexpr double kShearRoughnessM = 0.03;
constexpr double kLogShearDivisor = 5.809142990314028;  // ln(10 / 0.03)
constexpr double kPowerLawExponent = 0.14285714285714285;
// Added to the height passed to wind_shear_factor before a profile is evaluated.
constexpr double kShearBaseHeightM = 1.5;
// Floor on that height, so the logarithmic profile's ratio to the roughness stays above 1.
constexpr double kMinShearHeightM = 0.030003;

// Velocity knots (ft/s, descending) of the cluster-BC table and the BC factor
// of each cluster at each knot.
constexpr std::array<double, 8> kClusterKnotsFps = {3500, 3000, 2500, 2000, 1500, 1200, 1000, 0};
// Rows are chosen by cluster_factors (0 to 3); columns follow kClusterKnotsFps.
constexpr std::array<std::array<double, 8>, 4> kClusterBcDegradation = {{
    {1.00, 1.01, 1.01, 0.99, 0.99, 1.03, 1.05, 0.94},
    {0.90, 0.91, 0.94, 1.02, 1.06, 1.17, 1.40, 1.14},
    {1.00, 1.00, 1.01, 0.99, 0.985, 1.01, 1.03, 0.90},
    {1.00, 1.01, 1.00, 0.99, 0.99, 1.02, 1.04, 0.94},
}};

// One column of the standard atmosphere's layer table as a plain array of
// constants, which the altitude walk's searches run over.
constexpr std::size_t kLayerCount = atmosphere::kStandardLayers.size();
template <double atmosphere::AtmosphereLayer::*column>
constexpr std::array<double, kLayerCount> layer_column() {
  std::array<double, kLayerCount> out{};
  for (std::size_t i = 0; i < kLayerCount; ++i) out[i] = atmosphere::kStandardLayers[i].*column;
  return out;
}
// Layer bases (geopotential m) and lapse rates (K/m).
constexpr auto kLayerBase = layer_column<&atmosphere::AtmosphereLayer::base_height_m>();
constexpr auto kLayerLapse = layer_column<&atmosphere::AtmosphereLayer::lapse_rate_k_per_m>();

// Exponent −g/(λ·R) of the pressure ratio of each layer with a lapse rate
// (unused for the isothermal layers).
constexpr std::array<double, kLayerCount> kLayerPressureExponent = [] {
  std::array<double, kLayerCount> out{};
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double lapse = kLayerLapse[i];
    // The same isothermal test as walk_layer's, so the two agree on which layers use the
    // exponential form.
    const bool isothermal = (lapse < 0 ? -lapse : lapse) < atmosphere::kZeroLapseRate;
    out[i] = isothermal ? 0.0
                        : -atmosphere::kStandardGravityMps2 / (lapse * atmosphere::kDryAirGasConstant);
  }
  return out;
}();

// Lets the fallback warning in custom_drag_denominator print at most once per process.
std::once_flag g_custom_drag_warning;

struct AirAtProjectile {
  double temperature_k;
  double pressure_hpa;
  double density_ratio;  // density / 1.225
};

// One step of the standard-atmosphere walk from height h to `end` within
// layer `layer`.
void walk_layer(double& temperature_k, double& pressure, double h, double end, std::size_t layer) {
  // Isothermal layers use the barometric exponential; layers with a lapse rate use
  // p·(T'/T)^(−g/(λR)), with T' = T + λ·(end − h).
  const double delta = end - h;
  const double lapse = kLayerLapse[layer];
  const double next_t = temperature_k + lapse * delta;
  if (std::fabs(lapse) < atmosphere::kZeroLapseRate) {
    pressure *= std::exp(-atmosphere::kStandardGravityMps2 * delta /
                         (atmosphere::kDryAirGasConstant * temperature_k));
  } else {
    // (T'/T)^k as exp(k·ln(T'/T)): the ratio is close to 1 and this is the
    // force model's one unavoidable power, so the cheaper form pays.
    pressure *= std::exp(kLayerPressureExponent[layer] * std::log(next_t / temperature_k));
  }
  temperature_k = next_t;
}

// Highest layer whose base is at or below h, so a height exactly on a boundary walks up through
// the layer it enters.
std::size_t layer_going_up(double h) {
  for (std::size_t i = kLayerBase.size() - 1; i > 0; --i)
    if (h >= kLayerBase[i]) return i;
  return 0;
}

// Strictly above the base: on a boundary the layer below is chosen, which is the one a downward
// walk enters.
std::size_t layer_going_down(double h) {
  for (std::size_t i = kLayerBase.size() - 1; i > 0; --i)
    if (h > kLayerBase[i]) return i;
  return 0;
}

// Temperature and pressure at the projectile's geopotential height, walked
// layer by layer from the start air at the station's height. Each pass ends
// on a layer boundary or the target, so the walk takes at most seven steps.
AirAtProjectile air_at(double t0_k, double p0_hpa, double q0, double station_altitude_m,
                       double station_geopotential_m, double projectile_altitude_m) {
  // A non-finite altitude gives NaN temperature and density, which carry into Mach and drag;
  // pressure keeps its start value.
  if (!std::isfinite(projectile_altitude_m) || !std::isfinite(station_altitude_m)) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return {nan, p0_hpa, nan};
  }
  const double hs = station_geopotential_m;
  const double hp = atmosphere::geopotential_height_m(projectile_altitude_m);
  double t = t0_k;
  double p = p0_hpa;
  double h = hs;
  // Small arms fly in the lowest layer: there the walk is a single step
  // from the station's height to the projectile's, which the loops below
  // would take too.
  if (hp > hs && hs < kLayerBase[1] && hp <= kLayerBase[1]) {
    walk_layer(t, p, hs, hp, 0);
  } else if (hp < hs && hs <= kLayerBase[1]) {
    walk_layer(t, p, hs, hp, 0);
  } else if (hp > hs) {
    // Each pass ends at the next layer base or at the target. The guard bounds the loop should h
    // never reach hp.
    for (int guard = 0; h < hp && guard < 16; ++guard) {
      const std::size_t layer = layer_going_up(h);
      const double end = layer + 1 < kLayerBase.size() ? base::smaller_of(kLayerBase[layer + 1], hp) : hp;
      walk_layer(t, p, h, end, layer);
      h = end;
    }
  } else if (hp < hs) {
    for (int guard = 0; h > hp && guard < 16; ++guard) {
      const std::size_t layer = layer_going_down(h);
      const double end = layer > 0 ? base::larger_of(kLayerBase[layer], hp) : hp;
      walk_layer(t, p, h, end, layer);
      h = end;
    }
  }
  // Density ratio from the ideal gas law relative to the start air: q = q0·(p/p0)·(T0/T).
  return {t, p, q0 * (p * t0_k) / (p0_hpa * t)};
}

// Relative humidity (percent) as the fraction the speed of sound uses.
double humidity_fraction(double humidity_percent) {
  // Out-of-range humidity is held to 0 to 100 before being divided down.
  return std::clamp(humidity_percent, 0.0, 100.0) / 100.0;
}

// Computes the water-vapour mole fraction from humidity, an enhancement factor and the saturation
// pressure, capped at 1. The pressure floor keeps the division defined. The dry-air term
// sqrt(1.4·R·T) is then scaled by the vapour corrections.
double speed_of_sound_mps(double temperature_k, double pressure_hpa, double humidity_fraction) {
  const double pa = 100.0 * pressure_hpa;
  const double pa_safe = base::larger_of(pa, atmosphere::kPressureFloorPa);
  const double t_c = temperature_k - atmosphere::kKelvinOffset;
  const double p_sv = atmosphere::saturation_vapour_pressure_hpa(temperature_k);
  const double h = humidity_fraction;
  const double x_v =
      base::smaller_of(1.0, h * (1.00062 + 3.14e-8 * pa + 5.6e-7 * t_c * t_c) * 100.0 * p_sv / pa_safe);
  return std::sqrt((1.0 + 0.378 * x_v) * atmosphere::kDryAirGasConstant * (1.0 - 0.062 * x_v) *
                   1.4 * temperature_k);
}

// The first segment whose half-open band holds v wins, so overlaps resolve by list order. Outside
// every band, a speed below the lowest minimum takes that segment's BC. A speed at or above the
// highest maximum takes that segment's BC, the last such on ties. A gap between bands gives the
// fallback. Example: bands [1000, 2000) and [2500, 3000) give bc_value at 2200 ft/s and the second
// band's BC at 3100 ft/s. Callers pass a non-empty list.
double bc_from_segments(const std::vector<engine::BcSegment>& segments, double v_fps,
                        double fallback_bc) {
  for (const engine::BcSegment& s : segments)
    if (s.velocity_min_fps <= v_fps && v_fps < s.velocity_max_fps) return s.bc;
  const engine::BcSegment* lowest = &segments.front();
  const engine::BcSegment* highest = &segments.front();
  for (const engine::BcSegment& s : segments) {
    if (s.velocity_min_fps < lowest->velocity_min_fps) lowest = &s;
    if (s.velocity_max_fps >= highest->velocity_max_fps) highest = &s;
  }
  if (v_fps < lowest->velocity_min_fps) return lowest->bc;
  if (v_fps >= highest->velocity_max_fps) return highest->bc;
  return fallback_bc;
}

// Linear interpolation of BC over Mach, held to the end values, and a lone point applies at any
// Mach. Example: (1.0, 0.5) and (2.0, 0.4) at Mach 1.5 give k = 1 and 0.5 − 0.1·0.5 = 0.45.
double bc_from_mach_table(const std::vector<engine::MachBcPoint>& stored, double mach) {
  if (stored.size() == 1) return stored.front().bc;
  bool ascending = true;
  for (std::size_t i = 1; i < stored.size(); ++i)
    if (!(stored[i].mach >= stored[i - 1].mach)) ascending = false;
  std::vector<engine::MachBcPoint> sorted_copy;
  const std::vector<engine::MachBcPoint>* table = &stored;
  if (!ascending) {
    // Stable insertion sort; a NaN Mach compares equal to everything.
    sorted_copy = stored;
    for (std::size_t i = 1; i < sorted_copy.size(); ++i) {
      const engine::MachBcPoint moving = sorted_copy[i];
      std::size_t j = i;
      while (j > 0 && moving.mach < sorted_copy[j - 1].mach) {
        sorted_copy[j] = sorted_copy[j - 1];
        --j;
      }
      sorted_copy[j] = moving;
    }
    table = &sorted_copy;
  }
  const std::vector<engine::MachBcPoint>& t = *table;
  const std::size_t n = t.size();
  if (mach <= t.front().mach) return t.front().bc;
  if (mach >= t.back().mach) return t.back().bc;
  std::size_t k = 0;
  // k counts points at or below mach, so t[k−1] and t[k] bracket it, and a run of equal Mach
  // values ends at its last member.
  for (const engine::MachBcPoint& p : t)
    if (p.mach <= mach) ++k;
  // Only a NaN Mach (given or stored) can put k outside [1, n−1]; keep the
  // indices inside the table and let the NaN carry through.
  if (k < 1) k = 1;
  if (k > n - 1) k = n - 1;
  const engine::MachBcPoint& a = t[k - 1];
  const engine::MachBcPoint& b = t[k];
  // Nearly coincident Mach values would divide by almost nothing, so the lower point's BC is
  // given.
  if (std::fabs(b.mach - a.mach) < 1e-12) return a.bc;
  return a.bc + (b.bc - a.bc) * (mach - a.mach) / (b.mach - a.mach);
}

// The profile a wind_shear_model text names, compared exactly.
ShearProfile shear_profile_of(const std::string& model) {
  // Any other text, including the default "none", selects the power law when shear is enabled.
  if (model == "logarithmic") return ShearProfile::Logarithmic;
  if (model == "ekman" || model == "custom" || model == "ekman_spiral" || model == "custom_layers")
    return ShearProfile::Flat;
  return ShearProfile::PowerLaw;
}

// Height-profile factor of the constant wind, never below 1.
double wind_shear_factor(ShearProfile profile, double height_above_ground_m) {
  // The result is held at 1 or more, so shear never weakens the wind. Example: the power law at
  // height 0 gives (1.5/10)^0.1429 ≈ 0.76, which is held to 1. The power law reaches 1 only at 8.5
  // m above the reference.
  const double h = base::larger_of(kShearBaseHeightM + height_above_ground_m, kMinShearHeightM);
  double f;
  switch (profile) {
    case ShearProfile::Logarithmic:
      f = std::log(h / kShearRoughnessM) / kLogShearDivisor;
      break;
    case ShearProfile::Flat:
      f = 1.0;
      break;
    default:
      f = std::pow(h / kShearReferenceHeightM, kPowerLawExponent);
      break;
  }
  return base::larger_of(f, 1.0);
}

// Rotates a level-frame vector into the frame inclined by the shooting angle.
Vector3 incline(const Vector3& v, double sin_a, double cos_a) {
  // Rotates x and y about z by the shooting angle; z is unchanged.
  return {v.x * cos_a + v.y * sin_a, v.y * cos_a - v.x * sin_a, v.z};
}

Vector3 magnus_acceleration(const engine::BallisticInputs& in, const Vector3& air_velocity,
                            double v, double v_fps, double mach, double density,
                            const Vector3& gravity) {
  const double d = in.bullet_diameter;
  // Spin in rad/s from the muzzle velocity and the twist in inches per turn, held at its muzzle
  // value for the whole flight.
  const double spin = 2.0 * std::numbers::pi * in.muzzle_velocity * base::kInchesPerMetre / in.twist_rate;
  const double spin_ratio = v > 1e-9 ? d * spin / (2.0 * v) : 0.0;

  // Length in inches: the record's own length, else the stability estimate, else 4.5 diameters.
  double length_in;
  if (in.bullet_length > 0.0) {
    length_in = in.bullet_length / base::kMetresPerInch;
  } else if (const double estimate = stability::estimate_bullet_length_m(d, in.bullet_mass);
             estimate > 0.0) {
    length_in = estimate / base::kMetresPerInch;
  } else {
    length_in = 4.5 * d / base::kMetresPerInch;
  }

  const double d_in = d / base::kMetresPerInch;
  const double turns_per_s = spin / (2.0 * std::numbers::pi);
  const double mass_grains = in.bullet_mass / base::kKgPerGrain;
  // The distance per turn at the current speed, in inches (12·v_fps/turns_per_s); the stability
  // factor is computed from this rather than from twist_rate.
  const double twist_in = 12.0 * v_fps / turns_per_s;
  const double twist_calibers = twist_in / d_in;
  const double l = length_in / d_in;
  // 0 without a Miller denominator, which the checks below refuse.
  const double sg = stability::miller_stability(mass_grains, twist_calibers, d_in, l).value_or(0.0);
  const double sg_corrected = sg * stability::miller_velocity_correction(v_fps) *
                              stability::miller_density_correction(density);
  const double m = mass_grains * base::kKgPerGrain;
  const double r = d_in * base::kMetresPerInch / 2.0;
  const double length_m = length_in * base::kMetresPerInch;
  const double ia = 0.4 * m * r * r;
  const double it = (length_m * length_m + 3.0 * r * r) * m / 12.0 * 0.85;

  // The yaw of repose, and with it the Magnus force, stays 0 unless every input is finite and
  // positive and the corrected stability exceeds 1.
  double yaw_of_repose = 0.0;
  const bool usable = d_in > 0.0 && turns_per_s > 0.0 && mass_grains > 0.0 && twist_in > 0.0 &&
                      length_in > 0.0 && sg > 0.0 &&
                      std::isfinite(sg_corrected) && sg_corrected > 1.0 && std::isfinite(v) &&
                      v != 0.0 && std::isfinite(spin) && spin != 0.0 && std::isfinite(m) &&
                      m != 0.0 && ia > 0.0 && it > 0.0;
  if (usable)
    yaw_of_repose = sg_corrected * 4.0 * it * atmosphere::kStandardGravityMps2 / (std::fabs(spin) * ia * v);

  // The coefficient is 0.03 below Mach 0.8 and falls linearly to 0.015 at Mach 1.2. It then rises
  // to 0.0194 at Mach 3 and holds there. Example: Mach 1.0 gives 0.03 − 0.015·0.5 = 0.0225.
  double coefficient;
  if (mach < 0.8)
    coefficient = 0.03;
  else if (mach < 1.2)
    coefficient = 0.03 - 0.015 * (mach - 0.8) / 0.4;
  else
    coefficient = 0.015 + 0.0044 * std::fmin((mach - 1.2) / 1.8, 1.0);

  const double force = coefficient * (0.5 * density * v * v) *
                       (std::numbers::pi * d * d / 4.0) * spin_ratio;
  const double lateral = force * std::sin(yaw_of_repose);
  // A negligible or NaN lateral force gives zero acceleration rather than a direction.
  if (!(std::fabs(lateral) > 1e-12)) return {};
  const auto direction = yaw_of_repose_magnus_direction(air_velocity, gravity, in.twist_right);
  if (!direction) return {};
  return (lateral / in.bullet_mass) * *direction;
}

}  // namespace

// Sine and cosine are computed only for a nonzero angle; otherwise ShotGeometry's own values
// stand. Earth rotation is set only with a latitude. It is built in the level frame from latitude
// and shot azimuth, then inclined like every other vector of the shot.
ShotGeometry ShotGeometry::of(double shooting_angle, std::optional<double> latitude_deg,
                              double shot_azimuth, double station_altitude_m) {
  ShotGeometry g;
  g.shooting_angle = shooting_angle;
  g.has_latitude = latitude_deg.has_value();
  g.latitude_deg = latitude_deg.value_or(0.0);
  g.shot_azimuth = shot_azimuth;
  g.station_altitude_m = station_altitude_m;
  if (shooting_angle != 0.0) {
    g.sin_angle = std::sin(shooting_angle);
    g.cos_angle = std::cos(shooting_angle);
  }
  if (latitude_deg) {
    const double phi = *latitude_deg * base::kRadiansPerDegree;
    const double cos_phi = std::cos(phi);
    g.earth_rotation = {kEarthRotationRadS * cos_phi * std::cos(shot_azimuth),
                        kEarthRotationRadS * std::sin(phi),
                        -kEarthRotationRadS * cos_phi * std::sin(shot_azimuth)};
    if (shooting_angle != 0.0) g.earth_rotation = incline(g.earth_rotation, g.sin_angle, g.cos_angle);
  }
  g.station_geopotential_m = atmosphere::geopotential_height_m(station_altitude_m);
  return g;
}

bool ShotGeometry::computed_from(double angle, const std::optional<double>& latitude,
                                 double azimuth, double altitude) const {
  // Bit-for-bit: a NaN never matches and −0 differs from +0, which only
  // sends such values down the path that recomputes.
  const auto same = [](double a, double b) {
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
  };
  return same(angle, shooting_angle) && latitude.has_value() == has_latitude &&
         (!has_latitude || same(*latitude, latitude_deg)) && same(azimuth, shot_azimuth) &&
         same(altitude, station_altitude_m);
}

namespace {

// The factor row of the cluster a projectile falls in.
const std::array<double, 8>& cluster_factors(double bc_value, double caliber_inches,
                                             double weight_grains) {
  const double c = caliber_inches;
  const double w = weight_grains;
  std::size_t cluster;
  // Projectiles over 0.35 in and 400 gr take row 3. Otherwise row 1 applies when 1.98·BC is under
  // 0.2 and under 1.1 times the sectional density w/(7000·c²). Light small calibers take row 2,
  // and the rest row 0. Example: 0.308 in, 175 gr, BC 0.243 gives b = 0.481, not below 0.2, and
  // 175 gr is not under 100, so row 0.
  if (c > 0.35 && w > 400.0) {
    cluster = 3;
  } else {
    const double b = 1.98 * bc_value;
    const double sd = c > 0.0 ? w / (7000.0 * c * c) : 0.0;
    if (b < 0.2 && sd > 0.0 && b / sd < 1.1)
      cluster = 1;
    else if (w < 100.0 && c < 0.3)
      cluster = 2;
    else
      cluster = 0;
  }
  return kClusterBcDegradation[cluster];
}

// Linear between descending knots, with the first factor at or above 3500 ft/s. Example: 2250 ft/s
// lies between 2500 and 2000, giving factors[3] + (factors[2] − factors[3])·250/500. A NaN speed
// reaches the last factor.
double cluster_factor_at(const std::array<double, 8>& factors, double velocity_fps) {
  if (velocity_fps >= kClusterKnotsFps[0]) return factors[0];
  for (std::size_t k = 1; k < kClusterKnotsFps.size(); ++k) {
    if (velocity_fps >= kClusterKnotsFps[k]) {
      const double lower = kClusterKnotsFps[k];
      const double upper = kClusterKnotsFps[k - 1];
      return factors[k] + (factors[k - 1] - factors[k]) * (velocity_fps - lower) / (upper - lower);
    }
  }
  return factors.back();
}

}  // namespace

double cluster_bc_factor(double bc_value, double caliber_inches, double weight_grains,
                         double velocity_fps) {
  return cluster_factor_at(cluster_factors(bc_value, caliber_inches, weight_grains),
                           velocity_fps);
}

// Stored caliber and weight are used when positive, else they are derived from diameter and mass.
// The result is nullopt when either is still not positive. Example: 0.308 in and 175 gr give
// 175/7000/0.0949 ≈ 0.264 lb/in².
std::optional<double> sectional_density_lb_in2(const engine::BallisticInputs& in) {
  const double caliber =
      in.caliber_inches > 0.0 ? in.caliber_inches : in.bullet_diameter / base::kMetresPerInch;
  const double weight =
      in.weight_grains > 0.0 ? in.weight_grains : in.bullet_mass / base::kKgPerGrain;
  if (caliber > 0.0 && weight > 0.0) return weight / 7000.0 / (caliber * caliber);
  return std::nullopt;
}

// Unit vector of gravity's component across the flight path, negated for left twist. It is nullopt
// for a zero or non-finite velocity, or one parallel to gravity.
std::optional<Vector3> yaw_of_repose_magnus_direction(const Vector3& velocity,
                                                      const Vector3& gravity, bool twist_right) {
  const double speed = velocity.norm();
  if (!std::isfinite(speed) || speed <= 1e-12) return std::nullopt;
  const Vector3 along = velocity / speed;
  const Vector3 across = gravity - gravity.dot(along) * along;
  const double magnitude = across.norm();
  if (!std::isfinite(magnitude) || magnitude <= 1e-12) return std::nullopt;
  const Vector3 unit = across / magnitude;
  return twist_right ? unit : -unit;
}

ForceModel::ForceModel(const engine::TrajectorySolver& solver, const Vector3& wind,
                       const StationAir& station, bool along_a_flight)
    : solver_(&solver),
      drag_(solver.inputs.custom_drag_table ? *solver.inputs.custom_drag_table
                                            : drag::standard_drag_table(solver.inputs.drag_model),
            along_a_flight) {
  const engine::BallisticInputs& in = solver.inputs;
  station_altitude_m_ = solver.atmosphere.altitude;
  // The solver's constants unless its record was edited after construction.
  const auto take = [this](const ShotGeometry& geometry) {
    sin_angle_ = geometry.sin_angle;
    cos_angle_ = geometry.cos_angle;
    earth_rotation_ = geometry.earth_rotation;
    station_geopotential_m_ = geometry.station_geopotential_m;
  };
  // On a mismatch the geometry is recomputed for this model alone; the solver's cache is left as
  // it is.
  if (solver.shot_geometry().computed_from(in.shooting_angle, in.latitude, in.shot_azimuth,
                                           station_altitude_m_)) {
    take(solver.shot_geometry());
  } else {
    take(ShotGeometry::of(in.shooting_angle, in.latitude, in.shot_azimuth, station_altitude_m_));
  }
  inclined_ = in.shooting_angle != 0.0;
  // Gravity in the inclined frame: straight down −y when level, with a −x component uphill.
  gravity_ = {-atmosphere::kStandardGravityMps2 * sin_angle_, -atmosphere::kStandardGravityMps2 * cos_angle_, 0.0};

  // Wind-source precedence: installed segments, then constant wind unless shear is enabled, then
  // sheared wind from the solver's wind conditions.
  if (solver.wind_sock) {
    wind_source_ = WindSource::Segments;
  } else if (!in.enable_wind_shear) {
    wind_source_ = WindSource::Constant;
    // Constant wind is inclined once here rather than at every evaluation.
    constant_wind_ = inclined_ ? incline(wind, sin_angle_, cos_angle_) : wind;
  } else {
    wind_source_ = WindSource::Sheared;
    shear_profile_ = shear_profile_of(in.wind_shear_model);
    const double s = solver.wind.speed;
    const double theta = solver.wind.direction;
    // Shear keeps level-frame components, scaled by height and inclined at each evaluation. A
    // direction of 0 (headwind) gives wind along −x, and π/2 gives wind along −z.
    shear_wind_x_ = -s * std::cos(theta);
    shear_wind_z_ = -s * std::sin(theta);
    shear_wind_vertical_ = solver.wind.vertical_speed;
  }

  start_temperature_k_ = station.temperature_c + atmosphere::kKelvinOffset;
  start_pressure_hpa_ = station.pressure_hpa;
  start_density_ratio_ = station.density_ratio;
  humidity_fraction_ = humidity_fraction(solver.atmosphere.humidity);

  // BC-source precedence: enabled non-empty segments, then a non-empty Mach table, then cluster
  // factors for G7 with cluster BC on, else the constant BC floored at kMinBc.
  if (in.use_bc_segments && in.bc_segments && !in.bc_segments->empty()) {
    bc_source_ = BcSource::Segments;
  } else if (in.bc_mach_table && !in.bc_mach_table->empty()) {
    bc_source_ = BcSource::MachTable;
  } else if (solver.use_cluster_bc && in.drag_model == DragModel::G7) {
    bc_source_ = BcSource::Cluster;
    cluster_factors_ = &cluster_factors(in.bc_value, in.caliber_inches, in.weight_grains);
  } else {
    bc_source_ = BcSource::Constant;
    constant_bc_ = base::larger_of(in.bc_value, kMinBc);
  }
  // Prepared only for a custom drag table, where sectional density replaces the BC as the
  // denominator.
  if (in.custom_drag_table) sectional_density_ = sectional_density_lb_in2(in);

  coriolis_ = in.enable_coriolis && in.latitude.has_value();
  // Magnus is skipped whenever spin drift is enabled, and it needs a positive diameter and twist.
  magnus_ = in.enable_magnus && !in.enable_spin_drift && in.bullet_diameter > 0.0 &&
            in.twist_rate > 0.0;
}

Vector3 ForceModel::acceleration(const Vector3& position, const Vector3& velocity) {
  const engine::TrajectorySolver& solver = *solver_;
  const engine::BallisticInputs& in = solver.inputs;

  // 1-2. Wind at the projectile, in the engine frame.
  Vector3 w;
  switch (wind_source_) {
    case WindSource::Segments:
      // Segments are looked up by downrange x, and their level-frame vector is inclined at each
      // evaluation.
      w = solver.wind_sock->vector_for_range_stateless(position.x);
      if (inclined_) w = incline(w, sin_angle_, cos_angle_);
      break;
    case WindSource::Constant:
      w = constant_wind_;
      break;
    case WindSource::Sheared: {
      const double f = wind_shear_factor(shear_profile_, position.y);
      w = {shear_wind_x_ * f, shear_wind_vertical_, shear_wind_z_ * f};
      if (inclined_) w = incline(w, sin_angle_, cos_angle_);
      break;
    }
  }

  // 3. Air-relative velocity.
  const Vector3 air_velocity = velocity - w;
  const double v = air_velocity.norm();
  if (v < kMinAirSpeedMps) return gravity_;

  // 4. Air at the start altitude: the station, or the weather zone.
  double t0_k = start_temperature_k_;
  double p0_hpa = start_pressure_hpa_;
  double q0 = start_density_ratio_;
  double humidity = humidity_fraction_;
  // Uses the first zone whose until_distance_m lies beyond x. Past every zone the last zone
  // applies, and a NaN x takes the first. An empty list falls back to standard temperature and
  // pressure. The zone then replaces the station's start air and humidity.
  if (solver.weather_zones) {
    const std::vector<WeatherZone>& zones = *solver.weather_zones;
    WeatherZone zone{atmosphere::kStandardTemperatureC, atmosphere::kStandardPressureHpa, 0.0, 0.0};
    if (!zones.empty()) {
      const WeatherZone* chosen = &zones.back();
      if (std::isnan(position.x)) {
        chosen = &zones.front();
      } else {
        for (const WeatherZone& z : zones) {
          if (z.until_distance_m > position.x) {
            chosen = &z;
            break;
          }
        }
      }
      zone = *chosen;
    }
    t0_k = zone.temperature_c + atmosphere::kKelvinOffset;
    p0_hpa = zone.pressure_hpa;
    humidity = humidity_fraction(zone.humidity_percent);
    q0 = atmosphere::air_density_kg_m3(zone.temperature_c, zone.pressure_hpa,
                                       zone.humidity_percent) /
         atmosphere::kStandardDensityKgM3;
  }

  // 5-6. Air at the projectile's altitude.
  const double projectile_altitude =
      station_altitude_m_ + position.x * sin_angle_ + position.y * cos_angle_;
  // Altitude above sea level is the station's altitude plus the inclined-frame position turned
  // back to vertical.
  const AirAtProjectile air = air_at(t0_k, p0_hpa, q0, station_altitude_m_,
                                     station_geopotential_m_, projectile_altitude);

  // 7. Mach number.
  const double mach = v / speed_of_sound_mps(air.temperature_k, air.pressure_hpa, humidity);

  // 8. Drag coefficient.
  const double cd = drag_.interpolate(mach);

  // 9. Ballistic coefficient in force.
  const double v_fps = base::kFeetPerMetre * v;
  double bc;
  // Each varying source is evaluated at the current speed or Mach and floored at kMinBc on every
  // evaluation.
  switch (bc_source_) {
    case BcSource::Segments:
      bc = base::larger_of(bc_from_segments(*in.bc_segments, v_fps, in.bc_value), kMinBc);
      break;
    case BcSource::MachTable:
      bc = base::larger_of(bc_from_mach_table(*in.bc_mach_table, mach), kMinBc);
      break;
    case BcSource::Cluster:
      bc = base::larger_of(in.bc_value * cluster_factor_at(*cluster_factors_, v_fps), kMinBc);
      break;
    default:
      bc = constant_bc_;
      break;
  }

  // 10-11. Drag and gravity.
  double denominator = bc;
  // With a custom drag table the denominator is the prepared sectional density, else
  // custom_drag_denominator's fallback, instead of the BC.
  if (in.custom_drag_table)
    denominator = sectional_density_ ? *sectional_density_ : in.custom_drag_denominator(bc);
  // Retardation a_d = v_fps²·Cd·K·(ρ/1.225)/D·0.3048 against the air-relative
  // velocity: −a_d·v_r/v, with v_fps²/v folded into v_fps·3.28084.
  const double retardation_per_speed = v_fps * base::kFeetPerMetre * cd * kRetardationConstant *
                                       air.density_ratio * base::kMetresPerFoot / denominator;
  Vector3 acceleration = gravity_ - retardation_per_speed * air_velocity;

  // 12. Coriolis, with the ground-relative velocity.
  if (coriolis_) acceleration -= 2.0 * earth_rotation_.cross(velocity);

  // 13. Magnus force of the spinning projectile.
  if (magnus_) {
    // Density is passed in kg/m³: the walked density ratio times standard density.
    acceleration += magnus_acceleration(in, air_velocity, v, v_fps, mach,
                                        air.density_ratio * atmosphere::kStandardDensityKgM3, gravity_);
  }
  return acceleration;
}

// Flattened: the model's preparation and its one evaluation are inlined
// here, so the prepared values stay in registers rather than going through
// a model in memory.
[[gnu::flatten]] Vector3 calculate_acceleration(const engine::TrajectorySolver& solver,
                                                const Vector3& position, const Vector3& velocity,
                                                const Vector3& wind, const StationAir& station) {
  // A model is built per call, so the source choices and the geometry check are repeated for every
  // evaluation made this way.
  return ForceModel(solver, wind, station, false).acceleration(position, velocity);
}

}  // namespace orvane::engine::derivatives

namespace orvane::engine {

double BallisticInputs::custom_drag_denominator(double bc) const {
  // Sectional density when computable; otherwise the BC itself, with the warning written once per
  // process through the shared once_flag.
  if (const auto density = derivatives::sectional_density_lb_in2(*this)) return *density;
  std::call_once(derivatives::g_custom_drag_warning, [] {
    base::standard_error() << "Warning: custom drag table active but bullet mass/diameter are unavailable; falling "
                             "back to bc_value for the retardation denominator\n";
  });
  return bc;
}

}  // namespace orvane::engine
