/*
 * Checks a decoded solve request section by section and builds a ResolutionV1. The result holds
 * the resolved request, the projectile length the engine will use, the wind segments in engine
 * units, the range the solve must cover, and the assumption and warning notices.
 * resolve_request_v1 runs the sections in a fixed order: projectile, rifle, shot, atmosphere, then
 * the required range, then wind, solver, effects and sampling. That order matters because the
 * shot's ground-threshold check reads the rifle's resolved muzzle height, and the segmented-wind
 * coverage warning reads the required range. Each step writes into the shared ResolutionV1, and
 * the first failed check returns its error, which discards everything written so far.
 */
#include "contract/solve_resolution_v1.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/text_format.h"
#include "base/unit_factors.h"
#include "contract/solve_json.h"
#include "engine/atmosphere.h"
#include "engine/stability.h"

namespace orvane::contract::solve_json {

namespace {

using Check = base::Result<void, SolveErrorV1>;
using Code = SolveErrorCodeV1;

// Bounds for latitude: the range check below accepts exactly -pi/2 to pi/2 radians, pole to pole.
constexpr double kHalfPi = 1.5707963267948966;
// Twice sea-level pressure, more than anywhere a rifle is fired. The density
// formula peaks near 6.7e7 Pa and falls towards zero above it, so an absurd
// pressure would silently remove the air. Zero is refused before, by the
// positivity check; the message's range starts there.
constexpr double kMaxStationPressurePa = 200000;

// Defaults of the absent members.
constexpr double kDefaultSightHeightM = 0.05;
// Each of these defaults is also written out as a number in its notice message further down, so
// changing a value here without changing its message makes the recorded assumption disagree with
// the resolved value.
constexpr double kDefaultTwistMPerTurn = 0.3048;
constexpr double kDefaultGroundThresholdM = -100;
constexpr double kDefaultRelativeHumidity = 0.5;
constexpr double kDefaultTimeStepS = 0.001;
constexpr double kDefaultSampleIntervalM = 10;

// Builds an InvalidValue protocol error for a member whose value is unacceptable; the path is the
// JSON path of that member.
SolveErrorV1 invalid(std::string message, std::string path) {
  return protocol_error(Code::InvalidValue, std::move(message), std::move(path));
}
// Builds a ConflictingFields protocol error for members that exclude or require one another; its
// path is the enclosing section.
SolveErrorV1 conflict(std::string message, std::string path) {
  return protocol_error(Code::ConflictingFields, std::move(message), std::move(path));
}

// Refuses NaN and both infinities; any finite value, including negative ones and zero, passes.
Check require_finite(double value, const char* path) {
  if (std::isfinite(value)) return {};
  return base::Err(invalid("value must be finite", path));
}
// Zero fails here; NaN fails through the isfinite test, because NaN > 0 alone would also be false
// but +inf would pass it.
Check require_positive(double value, const std::string& path) {
  if (std::isfinite(value) && value > 0) return {};
  return base::Err(invalid("value must be finite and greater than zero", path));
}
// Accepts zero, so for example a wind speed of 0 m/s is valid while -1 m/s is refused.
Check require_non_negative(double value, const std::string& path) {
  if (std::isfinite(value) && value >= 0) return {};
  return base::Err(invalid("value must be finite and non-negative", path));
}
// Both ends are inclusive and the message spells them out, e.g. "[0, 1]" for relative humidity;
// NaN and infinities fail before the comparisons.
Check require_range(double value, const char* path, double lo, double hi) {
  if (std::isfinite(value) && value >= lo && value <= hi) return {};
  return base::Err(invalid("value must be finite and in the inclusive range [" + base::format_number(lo) + ", " +
                         base::format_number(hi) + "]",
                     path));
}

// Runs the checks of a list in order and stops at the first failure.
#define ORVANE_TRY(check)                                   \
  do {                                                      \
    if (Check checked_ = (check); !checked_)                \
      return base::Err(std::move(checked_).error());              \
  } while (false)

// Returns the supplied value untouched; only when the member is absent does it record a
// default_applied notice and return the fallback. A supplied value equal to the default therefore
// records nothing.
template <class T>
T take_or_default(const std::optional<T>& value, T fallback, std::vector<SolveNoticeV1>& assumptions,
                  const char* message, const char* path) {
  if (value) return *value;
  assumptions.push_back(notice("default_applied", message, path));
  return fallback;
}

}  // namespace

// Defined outside the anonymous namespace because the header declares it for use by other files;
// arguments go in the order code, message, path.
SolveNoticeV1 notice(std::string code, std::string message, std::string path) {
  return SolveNoticeV1{std::move(code), std::move(message), std::move(path)};
}

namespace {

// Mass, diameter and ballistic coefficient are required and must be positive; the length is
// optional and is either checked or estimated.
Check resolve_projectile(const ProjectileV1& p, ResolutionV1& out) {
  ORVANE_TRY(require_positive(p.mass_kg, "$.projectile.mass_kg"));
  ORVANE_TRY(require_positive(p.diameter_m, "$.projectile.diameter_m"));
  ORVANE_TRY(require_positive(p.ballistic_coefficient, "$.projectile.ballistic_coefficient"));
  if (p.length_m) {
    ORVANE_TRY(require_positive(*p.length_m, "$.projectile.length_m"));
    out.projectile_length_m = *p.length_m;
  } else {
    const double length = engine::stability::estimate_bullet_length_m(p.diameter_m, p.mass_kg);
    // The estimate is refused unless it is finite and positive. The error points at the whole
    // projectile section because two members feed the estimate.
    if (!(std::isfinite(length) && length > 0))
      return base::Err(invalid("projectile mass and diameter could not produce a finite positive length estimate",
                         "$.projectile"));
    out.projectile_length_m = length;
    // An estimate gets its own notice code rather than default_applied, and the message carries
    // the estimated value.
    out.assumptions.push_back(notice("estimated_projectile_length",
                                     "Projectile length was omitted; the engine estimated " +
                                         base::format_number(length) + " m from mass and diameter.",
                                     "$.projectile.length_m"));
  }
  // The resolved projectile keeps the length exactly as supplied, so an omitted length stays
  // absent there; the estimate lives only in out.projectile_length_m, which the engine reads.
  out.resolved.projectile = ResolvedProjectileV1{p.mass_kg, p.diameter_m, p.length_m, p.drag_model,
                                                 p.ballistic_coefficient};
  return {};
}

// Every supplied member is validated before anything is written to out. A sight height may be
// zero, a muzzle height may be any finite value including negative, and a twist rate must be
// positive.
Check resolve_rifle(const RifleV1& r, ResolutionV1& out) {
  ORVANE_TRY(require_positive(r.muzzle_velocity_mps, "$.rifle.muzzle_velocity_mps"));
  if (r.sight_height_m) ORVANE_TRY(require_non_negative(*r.sight_height_m, "$.rifle.sight_height_m"));
  if (r.muzzle_height_m) ORVANE_TRY(require_finite(*r.muzzle_height_m, "$.rifle.muzzle_height_m"));
  if (r.twist_rate_m_per_turn) ORVANE_TRY(require_positive(*r.twist_rate_m_per_turn, "$.rifle.twist_rate_m_per_turn"));
  auto& a = out.assumptions;
  ResolvedRifleV1& rifle = out.resolved.rifle;
  rifle.muzzle_velocity_mps = r.muzzle_velocity_mps;
  rifle.sight_height_m = take_or_default(r.sight_height_m, kDefaultSightHeightM, a, "Sight height defaulted to 0.05 m.",
                                         "$.rifle.sight_height_m");
  // resolve_shot compares the ground threshold with this resolved muzzle height, so rifle
  // resolution must run first.
  rifle.muzzle_height_m =
      take_or_default(r.muzzle_height_m, 0.0, a, "Muzzle height defaulted to 0 m.", "$.rifle.muzzle_height_m");
  rifle.twist_rate_m_per_turn = take_or_default(r.twist_rate_m_per_turn, kDefaultTwistMPerTurn, a,
                                                "Twist rate defaulted to 0.3048 m per turn.",
                                                "$.rifle.twist_rate_m_per_turn");
  rifle.twist_direction = take_or_default(r.twist_direction, TwistDirectionV1::Right, a,
                                          "Twist direction defaulted to right-hand.", "$.rifle.twist_direction");
  return {};
}

// zero_distance_m and muzzle_angle_rad are alternatives; the remaining angles and heights only
// need to be finite when they are given.
Check resolve_shot(const ShotV1& s, ResolutionV1& out) {
  ORVANE_TRY(require_positive(s.max_range_m, "$.shot.max_range_m"));
  if (s.zero_distance_m) {
    ORVANE_TRY(require_positive(*s.zero_distance_m, "$.shot.zero_distance_m"));
    // Doubling can overflow a positive finite value, e.g. 1e308 * 2 is infinite, so a zero
    // distance that passes the positivity check can still be refused here.
    if (!std::isfinite(2 * *s.zero_distance_m))
      return base::Err(invalid("zero distance is too large to construct a finite trial trajectory range",
                         "$.shot.zero_distance_m"));
  }
  if (s.muzzle_angle_rad) ORVANE_TRY(require_finite(*s.muzzle_angle_rad, "$.shot.muzzle_angle_rad"));
  // Checked after both values individually, so a non-finite member is reported as invalid before
  // any conflict is reported.
  if (s.zero_distance_m && s.muzzle_angle_rad)
    return base::Err(conflict("zero_distance_m and muzzle_angle_rad cannot both be supplied", "$.shot"));
  // Optional members that only need finiteness, checked in table order; the first non-finite one
  // stops resolution.
  const std::pair<const std::optional<double>*, const char*> finite_members[] = {
      {&s.aim_azimuth_rad, "$.shot.aim_azimuth_rad"},       {&s.shot_azimuth_rad, "$.shot.shot_azimuth_rad"},
      {&s.shooting_angle_rad, "$.shot.shooting_angle_rad"}, {&s.cant_angle_rad, "$.shot.cant_angle_rad"},
      {&s.target_height_m, "$.shot.target_height_m"},       {&s.ground_threshold_m, "$.shot.ground_threshold_m"},
  };
  for (const auto& [member, path] : finite_members)
    if (*member) ORVANE_TRY(require_finite(**member, path));

  auto& a = out.assumptions;
  ResolvedShotV1& shot = out.resolved.shot;
  shot.max_range_m = s.max_range_m;
  shot.zero_distance_m = s.zero_distance_m;
  // A supplied angle is used as is. With a zero distance the angle is left unset here, because
  // solve_v1's zeroing writes the computed angle back. With neither member, the angle defaults to
  // 0 with a notice.
  if (s.muzzle_angle_rad) {
    shot.muzzle_angle_rad = *s.muzzle_angle_rad;
  } else if (!s.zero_distance_m) {
    shot.muzzle_angle_rad = 0;
    a.push_back(notice("default_applied", "Muzzle angle defaulted to 0 rad.", "$.shot.muzzle_angle_rad"));
  }
  shot.aim_azimuth_rad =
      take_or_default(s.aim_azimuth_rad, 0.0, a, "Aim azimuth defaulted to 0 rad.", "$.shot.aim_azimuth_rad");
  shot.shot_azimuth_rad = take_or_default(s.shot_azimuth_rad, 0.0, a, "Shot azimuth defaulted to 0 rad (north).",
                                          "$.shot.shot_azimuth_rad");
  shot.shooting_angle_rad = take_or_default(s.shooting_angle_rad, 0.0, a, "Shooting angle defaulted to 0 rad.",
                                            "$.shot.shooting_angle_rad");
  shot.cant_angle_rad =
      take_or_default(s.cant_angle_rad, 0.0, a, "Cant angle defaulted to 0 rad.", "$.shot.cant_angle_rad");
  shot.target_height_m = take_or_default(s.target_height_m, 0.0, a,
                                         "Target height defaulted to 0 m above the local ground datum.",
                                         "$.shot.target_height_m");
  shot.ground_threshold_m = take_or_default(s.ground_threshold_m, kDefaultGroundThresholdM, a,
                                            "Ground threshold defaulted to -100 m.", "$.shot.ground_threshold_m");
  // The threshold must lie strictly below the muzzle. With the defaults (-100 m against 0 m) this
  // passes; a threshold of 0 m with a muzzle at 0 m is refused.
  if (shot.ground_threshold_m >= out.resolved.rifle.muzzle_height_m)
    return base::Err(invalid("ground threshold must be below the resolved muzzle height", "$.shot.ground_threshold_m"));
  return {};
}

Check resolve_atmosphere(const AtmosphereV1& at, ResolutionV1& out) {
  // The standard atmosphere's own range: an altitude the engine can model.
  if (at.altitude_m)
    ORVANE_TRY(require_range(*at.altitude_m, "$.atmosphere.altitude_m", engine::atmosphere::kLowestAltitudeM,
                             engine::atmosphere::kHighestAltitudeM));
  // Temperature is in kelvin, so any positive finite value passes here.
  if (at.temperature_k) ORVANE_TRY(require_positive(*at.temperature_k, "$.atmosphere.temperature_k"));
  if (at.pressure_pa) {
    ORVANE_TRY(require_positive(*at.pressure_pa, "$.atmosphere.pressure_pa"));
    // Positivity has already refused zero, so this range check only adds the upper bound; its
    // message still states the range starting from 0.
    ORVANE_TRY(require_range(*at.pressure_pa, "$.atmosphere.pressure_pa", 0, kMaxStationPressurePa));
  }
  if (at.relative_humidity) ORVANE_TRY(require_range(*at.relative_humidity, "$.atmosphere.relative_humidity", 0, 1));
  // Latitude is optional and is only checked when present; the poles themselves are accepted.
  if (at.latitude_rad) ORVANE_TRY(require_range(*at.latitude_rad, "$.atmosphere.latitude_rad", -kHalfPi, kHalfPi));

  auto& a = out.assumptions;
  ResolvedAtmosphereV1& atmosphere = out.resolved.atmosphere;
  // Altitude is resolved first because the standard atmosphere at that altitude supplies any
  // missing temperature and pressure.
  atmosphere.altitude_m =
      take_or_default(at.altitude_m, 0.0, a, "Station altitude defaulted to 0 m.", "$.atmosphere.altitude_m");
  const engine::atmosphere::StandardAtmosphere standard =
      engine::atmosphere::standard_atmosphere_at(atmosphere.altitude_m);
  if (at.temperature_k) {
    atmosphere.temperature_k = *at.temperature_k;
  } else {
    atmosphere.temperature_k = standard.temperature_k;
    // The standard values are recorded under their own notice codes, with both the altitude and
    // the value, rather than as default_applied.
    a.push_back(notice("icao_standard_temperature",
                       "Station temperature was omitted; ICAO standard temperature at " +
                           base::format_number(atmosphere.altitude_m) + " m is " +
                           base::format_number(standard.temperature_k) + " K.",
                       "$.atmosphere.temperature_k"));
  }
  if (at.pressure_pa) {
    atmosphere.pressure_pa = *at.pressure_pa;
  } else {
    atmosphere.pressure_pa = standard.pressure_pa;
    a.push_back(notice("icao_standard_pressure",
                       "Station pressure was omitted; ICAO standard pressure at " +
                           base::format_number(atmosphere.altitude_m) + " m is " +
                           base::format_number(standard.pressure_pa) + " Pa.",
                       "$.atmosphere.pressure_pa"));
  }
  atmosphere.relative_humidity = take_or_default(at.relative_humidity, kDefaultRelativeHumidity, a,
                                                 "Relative humidity defaulted to 0.5.",
                                                 "$.atmosphere.relative_humidity");
  // Latitude stays optional with no default and no notice; resolve_effects refuses Coriolis when
  // it is absent.
  atmosphere.latitude_rad = at.latitude_rad;
  return {};
}

// Segments exclude every constant-wind member, and the list must hold at least one segment. Each
// segment is validated in order, and both a contract-unit copy and an engine-unit copy are
// appended.
Check resolve_segmented_wind(const WindV1& w, const std::vector<WindSegmentV1>& list, ResolutionV1& out) {
  if (w.speed_mps || w.direction_from_rad || w.vertical_speed_mps)
    return base::Err(conflict("segments cannot be combined with constant-wind fields", "$.wind"));
  if (list.empty()) return base::Err(invalid("segmented wind must contain at least one segment", "$.wind.segments"));
  std::vector<ResolvedWindSegmentV1> resolved;
  resolved.reserve(list.size());
  out.engine_segments.reserve(list.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    const WindSegmentV1& s = list[i];
    // Paths carry the index, e.g. "$.wind.segments[2].speed_mps" for the third segment.
    const std::string base = "$.wind.segments[" + std::to_string(i) + "]";
    ORVANE_TRY(require_positive(s.until_distance_m, base + ".until_distance_m"));
    ORVANE_TRY(require_non_negative(s.speed_mps, base + ".speed_mps"));
    if (!std::isfinite(s.direction_from_rad))
      return base::Err(invalid("value must be finite", base + ".direction_from_rad"));
    if (s.vertical_speed_mps && !std::isfinite(*s.vertical_speed_mps))
      return base::Err(invalid("value must be finite", base + ".vertical_speed_mps"));
    // Boundaries must rise strictly: 100 m followed by 100 m is refused, as is 100 m followed by
    // 50 m.
    if (i > 0 && !(s.until_distance_m > list[i - 1].until_distance_m))
      return base::Err(invalid("wind-segment boundaries must be strictly increasing", base + ".until_distance_m"));
    // An absent vertical speed defaults to 0 for that segment only, with one notice per segment.
    double vertical = 0;
    if (s.vertical_speed_mps) {
      vertical = *s.vertical_speed_mps;
    } else {
      out.assumptions.push_back(notice("default_applied", "Segment vertical wind speed defaulted to 0 m/s.",
                                       base + ".vertical_speed_mps"));
    }
    // Metres per second to kilometres per hour: 10 m/s gives 36000, then 36 km/h. A finite speed
    // can overflow at the multiplication by 3600, hence the check.
    const double speed_kmh = (s.speed_mps * 3600) * 0.001;
    if (!std::isfinite(speed_kmh))
      return base::Err(invalid("wind speed conversion to kilometres per hour overflowed", base + ".speed_mps"));
    const double direction_deg = s.direction_from_rad * base::kDegreesPerRadian;
    if (!std::isfinite(direction_deg))
      return base::Err(invalid("wind direction conversion to degrees overflowed", base + ".direction_from_rad"));
    // The contract-unit list goes into the resolved request and the engine-unit list into
    // out.engine_segments. On a later failure both are discarded along with out.
    resolved.push_back(ResolvedWindSegmentV1{s.until_distance_m, s.speed_mps, s.direction_from_rad, vertical});
    out.engine_segments.push_back(EngineWindSegmentV1{speed_kmh, direction_deg, s.until_distance_m, vertical});
  }
  // required_range_m is set before resolve_wind runs. For example, segments ending at 500 m with a
  // 1000 m max range produce a warning that the wind is calm beyond 500 m.
  const double last_until = list.back().until_distance_m;
  if (out.required_range_m > last_until)
    out.warnings.push_back(notice("partial_wind_coverage",
                                  "Segmented wind ends at " + base::format_number(last_until) +
                                      " m; wind is calm from that boundary through the required " +
                                      base::format_number(out.required_range_m) + " m solve/zero range.",
                                  "$.wind.segments"));
  out.resolved.wind = std::move(resolved);
  return {};
}

// A segments member takes the segmented path. Otherwise speed and direction must come together,
// and a vertical speed is allowed only alongside them.
Check resolve_wind(const WindV1& w, ResolutionV1& out) {
  if (w.segments) return resolve_segmented_wind(w, *w.segments, out);
  ConstantWindV1 wind;
  // With neither speed nor direction, the default-constructed ConstantWindV1 is stored and the
  // request is recorded as still air; a lone vertical speed is refused instead.
  if (!w.speed_mps && !w.direction_from_rad) {
    if (w.vertical_speed_mps)
      return base::Err(conflict("vertical_speed_mps requires speed_mps and direction_from_rad", "$.wind"));
    out.assumptions.push_back(notice("default_applied", "Wind defaulted to still air.", "$.wind"));
  } else if (!w.speed_mps || !w.direction_from_rad) {
    return base::Err(conflict("speed_mps and direction_from_rad must be supplied together", "$.wind"));
  } else {
    ORVANE_TRY(require_non_negative(*w.speed_mps, "$.wind.speed_mps"));
    ORVANE_TRY(require_finite(*w.direction_from_rad, "$.wind.direction_from_rad"));
    if (w.vertical_speed_mps) ORVANE_TRY(require_finite(*w.vertical_speed_mps, "$.wind.vertical_speed_mps"));
    wind.speed_mps = *w.speed_mps;
    wind.direction_from_rad = *w.direction_from_rad;
    wind.vertical_speed_mps = take_or_default(w.vertical_speed_mps, 0.0, out.assumptions,
                                              "Constant vertical wind speed defaulted to 0 m/s.",
                                              "$.wind.vertical_speed_mps");
  }
  out.resolved.wind = wind;
  return {};
}

// Only a supplied time step is validated; the default step is used when it is absent.
Check resolve_solver(const SolverV1& s, ResolutionV1& out) {
  if (s.time_step_s) ORVANE_TRY(require_positive(*s.time_step_s, "$.solver.time_step_s"));
  auto& a = out.assumptions;
  ResolvedSolverV1& solver = out.resolved.solver;
  solver.method = take_or_default(s.method, SolverMethodV1::Rk45, a, "Solver method defaulted to adaptive RK45.",
                                  "$.solver.method");
  solver.time_step_s = take_or_default(s.time_step_s, kDefaultTimeStepS, a, "Solver time step defaulted to 0.001 s.",
                                       "$.solver.time_step_s");
  // The warning depends on whether the step was supplied, not on whether the method was. An
  // explicit step under a defaulted or explicit RK45 warns, while a defaulted step never does.
  if (solver.method == SolverMethodV1::Rk45 && s.time_step_s)
    out.warnings.push_back(notice("rk45_time_step_ignored",
                                  "Adaptive RK45 owns its time step; the explicitly supplied fixed time step is "
                                  "retained in resolved_request but ignored by integration.",
                                  "$.solver.time_step_s"));
  return {};
}

// Builds the experimental_effect warning text, e.g. "The Magnus effect is an opt-in experimental
// v1 model."
std::string experimental_effect_message(const char* effect) {
  return "The " + std::string(effect) + " effect is an opt-in experimental v1 model.";
}

}  // namespace

// Each switch defaults to disabled with a notice. The defaults are appended to the caller's
// vectors before the conflict and latitude checks, so they are already there when an error
// returns.
base::Result<ResolvedEffectsV1, SolveErrorV1> resolve_effects(const EffectsV1& e, bool latitude_supplied,
                                                        std::vector<SolveNoticeV1>& assumptions,
                                                        std::vector<SolveNoticeV1>& warnings) {
  ResolvedEffectsV1 effects;
  effects.magnus = take_or_default(e.magnus, false, assumptions, "Magnus effect defaulted to disabled.",
                                   "$.effects.magnus");
  effects.coriolis = take_or_default(e.coriolis, false, assumptions, "Coriolis effect defaulted to disabled.",
                                     "$.effects.coriolis");
  effects.enhanced_spin_drift = take_or_default(e.enhanced_spin_drift, false, assumptions,
                                                "Enhanced spin drift defaulted to disabled.",
                                                "$.effects.enhanced_spin_drift");
  // Uses the request's values directly; with absent treated as false this matches the resolved
  // switches.
  if (e.enhanced_spin_drift.value_or(false) && e.magnus.value_or(false))
    return base::Err(conflict("magnus and enhanced_spin_drift cannot both be enabled", "$.effects"));
  // The error points at the atmosphere's latitude rather than the effect, because supplying the
  // latitude is what satisfies the check.
  if (effects.coriolis && !latitude_supplied)
    return base::Err(
        invalid("latitude_rad is required when the Coriolis effect is enabled", "$.atmosphere.latitude_rad"));
  if (effects.magnus)
    warnings.push_back(notice("experimental_effect", experimental_effect_message("Magnus"), "$.effects.magnus"));
  if (effects.enhanced_spin_drift)
    warnings.push_back(notice("experimental_effect", experimental_effect_message("enhanced spin drift"),
                              "$.effects.enhanced_spin_drift"));
  return effects;
}

// An absent interval defaults to 10 m with a notice; a supplied one must be finite and positive.
base::Result<double, SolveErrorV1> resolve_sampling(std::optional<double> interval_m,
                                              std::vector<SolveNoticeV1>& assumptions) {
  if (!interval_m) {
    assumptions.push_back(notice("default_applied", "Sampling interval defaulted to 10 m.", "$.sampling.interval_m"));
    return kDefaultSampleIntervalM;
  }
  if (!(std::isfinite(*interval_m) && *interval_m > 0))
    return base::Err(invalid("value must be finite and greater than zero", "$.sampling.interval_m"));
  return *interval_m;
}

// Resolves every section into one ResolutionV1 in the order the checks depend on; the first error
// is returned and no notices survive it.
base::Result<ResolutionV1, SolveErrorV1> resolve_request_v1(const SolveRequestV1& request) {
  ResolutionV1 out;
  ORVANE_TRY(resolve_projectile(request.projectile, out));
  ORVANE_TRY(resolve_rifle(request.rifle, out));
  ORVANE_TRY(resolve_shot(request.shot, out));
  ORVANE_TRY(resolve_atmosphere(request.atmosphere, out));
  // The range the wind must cover is the larger of the max range and the zero distance: a 300 m
  // max range with a 500 m zero distance gives 500 m. Without a zero distance it is just the max
  // range.
  out.required_range_m = std::fmax(request.shot.max_range_m, request.shot.zero_distance_m.value_or(0));
  ORVANE_TRY(resolve_wind(request.wind, out));
  ORVANE_TRY(resolve_solver(request.solver, out));
  base::Result<ResolvedEffectsV1, SolveErrorV1> effects =
      resolve_effects(request.effects, request.atmosphere.latitude_rad.has_value(), out.assumptions, out.warnings);
  if (!effects) return base::Err(std::move(effects).error());
  out.resolved.effects = *effects;
  base::Result<double, SolveErrorV1> interval = resolve_sampling(request.sampling.interval_m, out.assumptions);
  if (!interval) return base::Err(std::move(interval).error());
  out.resolved.sampling.interval_m = *interval;
  return out;
}

#undef ORVANE_TRY

}  // namespace orvane::contract::solve_json
