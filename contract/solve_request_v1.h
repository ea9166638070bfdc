// The typed solve-json v1 request: a version marker and eight sections in SI
// units (the unit is the suffix of each member's name), with three one-byte
// value enumerations. Optional members are either absent or of their kind,
// never null.
//
// Every record has one field table (names in declared order, kind, whether
// required). The structural validation of request decoding and the typed
// decoding below read the same tables, so they accept exactly the same names.
// The typed decoding assumes nothing: it reports unknown, missing and
// wrongly-typed members with its own texts, but request decoding checks the
// tree first, so on the ordinary road it never fails.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/result.h"

namespace orvane::contract::solve_json {

enum class DragModelV1 : std::uint8_t { G1, G6, G7, G8 };
enum class TwistDirectionV1 : std::uint8_t { Left, Right };
enum class SolverMethodV1 : std::uint8_t { Euler, Rk4, Rk45 };

inline constexpr std::array<std::string_view, 4> kDragModelNames{"G1", "G6", "G7", "G8"};
inline constexpr std::array<std::string_view, 2> kTwistDirectionNames{"left", "right"};
inline constexpr std::array<std::string_view, 3> kSolverMethodNames{"euler", "rk4", "rk45"};

std::string_view value_name(DragModelV1 value);
std::string_view value_name(TwistDirectionV1 value);
std::string_view value_name(SolverMethodV1 value);

// The request's `schema_version`: decoded only from the integer 1, written as 1.
struct SchemaVersionV1 {};

struct ProjectileV1 {
  double mass_kg = 0;
  double diameter_m = 0;
  std::optional<double> length_m;
  DragModelV1 drag_model = DragModelV1::G1;
  double ballistic_coefficient = 0;
};

struct RifleV1 {
  double muzzle_velocity_mps = 0;
  std::optional<double> sight_height_m;
  std::optional<double> muzzle_height_m;
  std::optional<double> twist_rate_m_per_turn;
  std::optional<TwistDirectionV1> twist_direction;
};

struct ShotV1 {
  double max_range_m = 0;
  std::optional<double> zero_distance_m;
  std::optional<double> muzzle_angle_rad;
  std::optional<double> aim_azimuth_rad;
  std::optional<double> shot_azimuth_rad;
  std::optional<double> shooting_angle_rad;
  std::optional<double> cant_angle_rad;
  std::optional<double> target_height_m;
  std::optional<double> ground_threshold_m;
};

struct AtmosphereV1 {
  std::optional<double> altitude_m;
  std::optional<double> temperature_k;
  std::optional<double> pressure_pa;
  std::optional<double> relative_humidity;  // fraction, 0 to 1
  std::optional<double> latitude_rad;
};

struct WindSegmentV1 {
  double until_distance_m = 0;
  double speed_mps = 0;
  double direction_from_rad = 0;
  std::optional<double> vertical_speed_mps;
};

struct WindV1 {
  std::optional<double> speed_mps;
  std::optional<double> direction_from_rad;
  std::optional<double> vertical_speed_mps;
  // Absent and empty differ: none, or a present list without elements.
  std::optional<std::vector<WindSegmentV1>> segments;
};

struct SolverV1 {
  std::optional<SolverMethodV1> method;
  std::optional<double> time_step_s;
};

struct EffectsV1 {
  std::optional<bool> magnus;
  std::optional<bool> coriolis;
  std::optional<bool> enhanced_spin_drift;
};

struct SamplingV1 {
  std::optional<double> interval_m;
};

struct SolveRequestV1 {
  SchemaVersionV1 schema_version;
  ProjectileV1 projectile;
  RifleV1 rifle;
  ShotV1 shot;
  AtmosphereV1 atmosphere;
  WindV1 wind;
  SolverV1 solver;
  EffectsV1 effects;
  SamplingV1 sampling;
};

// ---- Field tables ---------------------------------------------------------

enum class FieldKind : std::uint8_t { Number, Boolean, Enumeration, Record, SegmentList, VersionMarker };

struct RecordFields;

struct FieldDecl {
  std::string_view name;
  FieldKind kind;
  bool required;
  std::span<const std::string_view> value_names = {};  // Enumeration
  const RecordFields* record = nullptr;                  // Record, SegmentList (the element)
};

struct RecordFields {
  std::string_view expectation;  // "struct ProjectileV1"
  std::span<const FieldDecl> fields;
};

extern const RecordFields kProjectileSpec;
extern const RecordFields kRifleSpec;
extern const RecordFields kShotSpec;
extern const RecordFields kAtmosphereSpec;
extern const RecordFields kWindSegmentSpec;
extern const RecordFields kWindSpec;
extern const RecordFields kSolverSpec;
extern const RecordFields kEffectsSpec;
extern const RecordFields kSamplingSpec;
extern const RecordFields kSolveRequestSpec;

// ---- Typed decoding -------------------------------------------------------
// Each takes one JSON value and returns the record or the decoder's message
// ("unknown field `x`, expected ...", "missing field `x`", "invalid type: ...").

base::Result<SolveRequestV1> decode_request_record(nlohmann::json tree);
base::Result<ProjectileV1> decode_projectile(const nlohmann::json& value);
base::Result<RifleV1> decode_rifle(const nlohmann::json& value);
base::Result<ShotV1> decode_shot(const nlohmann::json& value);
base::Result<AtmosphereV1> decode_atmosphere(const nlohmann::json& value);
base::Result<WindSegmentV1> decode_wind_segment(const nlohmann::json& value);
base::Result<WindV1> decode_wind(const nlohmann::json& value);
base::Result<SolverV1> decode_solver(const nlohmann::json& value);
base::Result<EffectsV1> decode_effects(const nlohmann::json& value);
base::Result<SamplingV1> decode_sampling(const nlohmann::json& value);
base::Result<DragModelV1> decode_drag_model(const nlohmann::json& value);
base::Result<TwistDirectionV1> decode_twist_direction(const nlohmann::json& value);
base::Result<SolverMethodV1> decode_solver_method(const nlohmann::json& value);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string expected_names_text(std::span<const std::string_view> names);

}  // namespace orvane::contract::solve_json
