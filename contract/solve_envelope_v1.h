// The answers of the solve-json v1 contract: the success envelope (resolved
// request, notices, summary, observations) and the error envelope (one error
// with a code, a message and a location: none, a JSON path, or a line and a
// column). Both are written in two modes with the same members and value
// rules: compact text with members in declared order (the solve-json
// command), or a dynamic JSON value whose keys are in byte order (the MCP
// tools). Absent optional members are left out; non-finite numbers are null.
// A success may carry at most 10000 samples; the writers refuse more.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"
#include "contract/solve_request_v1.h"
#include "contract/trajectory_observation.h"

namespace orvane::contract::solve_json {

enum class SolveErrorCodeV1 : std::uint8_t {
  InvalidJson,
  UnsupportedSchemaVersion,
  UnknownField,
  MissingField,
  InvalidValue,
  ConflictingFields,
  ResourceLimit,
  SolveFailed,
  IoError,
  InternalError,
};
const char* error_code_name(SolveErrorCodeV1 code);

struct LineColumn {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

struct SolveErrorV1 {
  SolveErrorCodeV1 code = SolveErrorCodeV1::InternalError;
  std::string message;
  // none, a JSON path rooted at "$", or a line and a column
  std::variant<std::monostate, std::string, LineColumn> location;
};

struct SolveNoticeV1 {
  std::string code;
  std::string message;
  std::optional<std::string> path;
};

enum class SolveTerminationV1 : std::uint8_t { MaxRange, GroundThreshold, TimeLimit, VelocityFloor };
const char* termination_name(SolveTerminationV1 termination);

struct SolveSummaryV1 {
  double actual_range_m = 0;
  double maximum_height_m = 0;
  double time_of_flight_s = 0;
  double terminal_speed_mps = 0;
  double terminal_energy_j = 0;
  std::optional<double> stability_factor;
  std::optional<double> spin_drift_m;
  SolveTerminationV1 termination = SolveTerminationV1::MaxRange;
};

// ---- The resolved request: every member has its value, except the three
// that keep the caller's choice of presence.

struct ResolvedProjectileV1 {
  double mass_kg = 0;
  double diameter_m = 0;
  std::optional<double> length_m;
  DragModelV1 drag_model = DragModelV1::G1;
  double ballistic_coefficient = 0;
};
struct ResolvedRifleV1 {
  double muzzle_velocity_mps = 0;
  double sight_height_m = 0;
  double muzzle_height_m = 0;
  double twist_rate_m_per_turn = 0;
  TwistDirectionV1 twist_direction = TwistDirectionV1::Right;
};
struct ResolvedShotV1 {
  double max_range_m = 0;
  std::optional<double> zero_distance_m;
  double muzzle_angle_rad = 0;
  double aim_azimuth_rad = 0;
  double shot_azimuth_rad = 0;
  double shooting_angle_rad = 0;
  double cant_angle_rad = 0;
  double target_height_m = 0;
  double ground_threshold_m = 0;
};
struct ResolvedAtmosphereV1 {
  double altitude_m = 0;
  double temperature_k = 0;
  double pressure_pa = 0;
  double relative_humidity = 0;
  std::optional<double> latitude_rad;
};
struct ConstantWindV1 {
  double speed_mps = 0;
  double direction_from_rad = 0;
  double vertical_speed_mps = 0;
};
struct ResolvedWindSegmentV1 {
  double until_distance_m = 0;
  double speed_mps = 0;
  double direction_from_rad = 0;
  double vertical_speed_mps = 0;
};
using ResolvedWindV1 = std::variant<ConstantWindV1, std::vector<ResolvedWindSegmentV1>>;
struct ResolvedSolverV1 {
  SolverMethodV1 method = SolverMethodV1::Rk45;
  double time_step_s = 0;
};
struct ResolvedEffectsV1 {
  bool magnus = false;
  bool coriolis = false;
  bool enhanced_spin_drift = false;
};
struct ResolvedSamplingV1 {
  double interval_m = 0;
};
struct ResolvedRequestV1 {
  ResolvedProjectileV1 projectile;
  ResolvedRifleV1 rifle;
  ResolvedShotV1 shot;
  ResolvedAtmosphereV1 atmosphere;
  ResolvedWindV1 wind;
  ResolvedSolverV1 solver;
  ResolvedEffectsV1 effects;
  ResolvedSamplingV1 sampling;
};

inline constexpr std::size_t kResponseSampleLimit = 10000;

struct SolveSuccessV1 {
  std::string engine_version;
  ResolvedRequestV1 resolved_request;
  std::vector<SolveNoticeV1> assumptions;
  std::vector<SolveNoticeV1> warnings;
  SolveSummaryV1 summary;
  std::vector<TrajectoryObservation> samples;

  // The sample limit: "resource_limit" at "$.sampling.interval_m" above 10000.
  base::Result<void, SolveErrorV1> validate_for_serialization() const;
};

// ---- Writers ---------------------------------------------------------------

// Compact text, members in declared order.
std::string write_error_envelope_compact(const SolveErrorV1& error);
base::Result<std::string> write_success_compact(const SolveSuccessV1& success);

// Dynamic values, keys in byte order.
nlohmann::json error_value(const SolveErrorV1& error);           // the five-member error object
nlohmann::json error_envelope_value(const SolveErrorV1& error);  // {error, schema_version, status}
base::Result<nlohmann::json> success_value(const SolveSuccessV1& success);

// The sample-limit text.
std::string sample_limit_message(std::size_t samples);

}  // namespace orvane::contract::solve_json
