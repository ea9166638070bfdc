/*
 * Builds the solve-json v1 success and error envelopes from the contract structs. The builders are
 * templates over the JSON type: the compact writers instantiate them with nlohmann::ordered_json,
 * and the dynamic-value functions with nlohmann::json. Enumerations become text through fixed name
 * tables indexed by the enum's value. write_success_compact builds the envelope without samples,
 * then appends the samples as text it writes itself. success_envelope refuses an oversized sample
 * list before building anything, and validate_for_serialization reports the same limit as a
 * contract error.
 */
#include "contract/solve_envelope_v1.h"

#include <array>

#include <nlohmann/json.hpp>

#include "base/json_io.h"

namespace orvane::contract::solve_json {

namespace {

// Indexed by the SolveErrorCodeV1 value, so the order must match the enum's declaration:
// InvalidJson is 0 and gives the first name, InternalError is 9 and gives the last.
constexpr std::array<const char*, 10> kErrorCodeNames{
    "invalid_json",   "unsupported_schema_version", "unknown_field", "missing_field", "invalid_value",
    "conflicting_fields", "resource_limit",         "solve_failed",  "io_error",      "internal_error",
};
// The same rule for SolveTerminationV1: MaxRange is 0 and VelocityFloor is 3.
constexpr std::array<const char*, 4> kTerminationNames{"max_range", "ground_threshold", "time_limit",
                                                       "velocity_floor"};

// The members of every record are put in declared order; with
// nlohmann::ordered_json that order is kept, with nlohmann::json the keys
// end up in byte order.
template <class Json>
Json enum_text(std::string_view name) {
  return Json(std::string(name));
}

// The object always has all five members. path, line and column start as null, and only what the
// location holds is filled in. A monostate location leaves all three null, and a LineColumn leaves
// path null.
template <class Json>
Json error_object(const SolveErrorV1& error) {
  Json object = Json::object();
  object["code"] = error_code_name(error.code);
  object["message"] = error.message;
  object["path"] = nullptr;
  object["line"] = nullptr;
  object["column"] = nullptr;
  if (const auto* path = std::get_if<std::string>(&error.location)) {
    object["path"] = *path;
  } else if (const auto* position = std::get_if<LineColumn>(&error.location)) {
    object["line"] = position->line;
    object["column"] = position->column;
  }
  return object;
}

template <class Json>
Json error_envelope(const SolveErrorV1& error) {
  Json envelope = Json::object();
  // Written as unsigned 1, so it serializes as the integer 1, not a floating-point number.
  envelope["schema_version"] = 1u;
  envelope["status"] = "error";
  envelope["error"] = error_object<Json>(error);
  return envelope;
}

template <class Json>
Json notices(const std::vector<SolveNoticeV1>& list) {
  Json array = Json::array();
  for (const SolveNoticeV1& notice : list) {
    Json object = Json::object();
    object["code"] = notice.code;
    object["message"] = notice.message;
    // code and message always appear; path only when the notice has one.
    if (notice.path) object["path"] = *notice.path;
    array.push_back(std::move(object));
  }
  return array;
}

template <class Json>
Json resolved_request(const ResolvedRequestV1& r) {
  Json request = Json::object();
  request["schema_version"] = 1u;

  Json projectile = Json::object();
  projectile["mass_kg"] = r.projectile.mass_kg;
  projectile["diameter_m"] = r.projectile.diameter_m;
  if (r.projectile.length_m) projectile["length_m"] = *r.projectile.length_m;
  projectile["drag_model"] = enum_text<Json>(value_name(r.projectile.drag_model));
  projectile["ballistic_coefficient"] = r.projectile.ballistic_coefficient;
  request["projectile"] = std::move(projectile);

  Json rifle = Json::object();
  rifle["muzzle_velocity_mps"] = r.rifle.muzzle_velocity_mps;
  rifle["sight_height_m"] = r.rifle.sight_height_m;
  rifle["muzzle_height_m"] = r.rifle.muzzle_height_m;
  rifle["twist_rate_m_per_turn"] = r.rifle.twist_rate_m_per_turn;
  rifle["twist_direction"] = enum_text<Json>(value_name(r.rifle.twist_direction));
  request["rifle"] = std::move(rifle);

  Json shot = Json::object();
  shot["max_range_m"] = r.shot.max_range_m;
  if (r.shot.zero_distance_m) shot["zero_distance_m"] = *r.shot.zero_distance_m;
  shot["muzzle_angle_rad"] = r.shot.muzzle_angle_rad;
  shot["aim_azimuth_rad"] = r.shot.aim_azimuth_rad;
  shot["shot_azimuth_rad"] = r.shot.shot_azimuth_rad;
  shot["shooting_angle_rad"] = r.shot.shooting_angle_rad;
  shot["cant_angle_rad"] = r.shot.cant_angle_rad;
  shot["target_height_m"] = r.shot.target_height_m;
  shot["ground_threshold_m"] = r.shot.ground_threshold_m;
  request["shot"] = std::move(shot);

  Json atmosphere = Json::object();
  atmosphere["altitude_m"] = r.atmosphere.altitude_m;
  atmosphere["temperature_k"] = r.atmosphere.temperature_k;
  atmosphere["pressure_pa"] = r.atmosphere.pressure_pa;
  atmosphere["relative_humidity"] = r.atmosphere.relative_humidity;
  if (r.atmosphere.latitude_rad) atmosphere["latitude_rad"] = *r.atmosphere.latitude_rad;
  request["atmosphere"] = std::move(atmosphere);

  Json wind = Json::object();
  // The wind has one of two shapes: a constant wind's three numbers directly in the wind object,
  // or a single segments array in the resolved order.
  if (const auto* constant = std::get_if<ConstantWindV1>(&r.wind)) {
    wind["speed_mps"] = constant->speed_mps;
    wind["direction_from_rad"] = constant->direction_from_rad;
    wind["vertical_speed_mps"] = constant->vertical_speed_mps;
  } else {
    Json segments = Json::array();
    for (const ResolvedWindSegmentV1& s : std::get<std::vector<ResolvedWindSegmentV1>>(r.wind)) {
      Json segment = Json::object();
      segment["until_distance_m"] = s.until_distance_m;
      segment["speed_mps"] = s.speed_mps;
      segment["direction_from_rad"] = s.direction_from_rad;
      segment["vertical_speed_mps"] = s.vertical_speed_mps;
      segments.push_back(std::move(segment));
    }
    wind["segments"] = std::move(segments);
  }
  request["wind"] = std::move(wind);

  Json solver = Json::object();
  solver["method"] = enum_text<Json>(value_name(r.solver.method));
  solver["time_step_s"] = r.solver.time_step_s;
  request["solver"] = std::move(solver);

  Json effects = Json::object();
  effects["magnus"] = r.effects.magnus;
  effects["coriolis"] = r.effects.coriolis;
  effects["enhanced_spin_drift"] = r.effects.enhanced_spin_drift;
  request["effects"] = std::move(effects);

  Json sampling = Json::object();
  sampling["interval_m"] = r.sampling.interval_m;
  request["sampling"] = std::move(sampling);
  return request;
}

template <class Json>
Json summary_object(const SolveSummaryV1& s) {
  Json summary = Json::object();
  summary["actual_range_m"] = s.actual_range_m;
  summary["maximum_height_m"] = s.maximum_height_m;
  summary["time_of_flight_s"] = s.time_of_flight_s;
  summary["terminal_speed_mps"] = s.terminal_speed_mps;
  summary["terminal_energy_j"] = s.terminal_energy_j;
  if (s.stability_factor) summary["stability_factor"] = *s.stability_factor;
  if (s.spin_drift_m) summary["spin_drift_m"] = *s.spin_drift_m;
  summary["termination"] = termination_name(s.termination);
  return summary;
}

// The numbers of a sample, in the order they are written.
constexpr std::pair<const char*, double TrajectoryObservation::*> kSampleNumbers[] = {
    {"distance_m", &TrajectoryObservation::distance_m}, {"time_s", &TrajectoryObservation::time_s},
    {"speed_mps", &TrajectoryObservation::speed_mps},   {"energy_j", &TrajectoryObservation::energy_j},
    {"drop_m", &TrajectoryObservation::drop_m},         {"windage_m", &TrajectoryObservation::windage_m},
    {"mach", &TrajectoryObservation::mach},
};
// Shared by the document builder and the text writer, so both emit the same key.
constexpr const char* kSampleFlags = "flags";
// Used both by success_envelope and by the text written after the envelope in
// write_success_compact.
constexpr const char* kSamplesKey = "samples";

template <class Json>
Json samples_array(const std::vector<TrajectoryObservation>& list) {
  Json array = Json::array();
  for (const TrajectoryObservation& o : list) {
    Json sample = Json::object();
    // Both sample writers walk the same table, so a sample in either form has the seven numbers in
    // table order and then flags.
    for (const auto& [name, member] : kSampleNumbers) sample[name] = o.*member;
    Json flags = Json::array();
    for (ObservationFlag flag : o.flags) flags.push_back(observation_flag_name(flag));
    sample[kSampleFlags] = std::move(flags);
    array.push_back(std::move(sample));
  }
  return array;
}

// The compact text of samples_array(list), written directly: the samples are
// most of a response, and building them as a document first took longer
// than the solve.
void append_samples_compact(std::string& out, const std::vector<TrajectoryObservation>& list) {
  out.push_back('[');
  for (std::size_t i = 0; i < list.size(); ++i) {
    const TrajectoryObservation& o = list[i];
    if (i > 0) out.push_back(',');
    // The first number opens the object and each later one is preceded by a comma. The table is
    // never empty, so the object is open before flags is written. A sample without flags ends as
    // "mach":<n>,"flags":[]}.
    char separator = '{';
    for (const auto& [name, member] : kSampleNumbers) {
      out.push_back(separator);
      separator = ',';
      base::json_io::append_json_string(out, name);
      out.push_back(':');
      base::json_io::append_json_number(out, o.*member);
    }
    out.push_back(',');
    base::json_io::append_json_string(out, kSampleFlags);
    out += ":[";
    for (std::size_t f = 0; f < o.flags.size(); ++f) {
      if (f > 0) out.push_back(',');
      base::json_io::append_json_string(out, observation_flag_name(o.flags[f]));
    }
    out += "]}";
  }
  out.push_back(']');
}

// Selects whether success_envelope adds the samples member; the compact writer leaves it out and
// writes it itself.
enum class Samples : bool { Omitted, Included };

template <class Json>
base::Result<Json> success_envelope(const SolveSuccessV1& s, Samples samples = Samples::Included) {
  // The limit is checked before any sample is written.
  if (s.samples.size() > kResponseSampleLimit) return base::Err(sample_limit_message(s.samples.size()));
  Json envelope = Json::object();
  envelope["schema_version"] = 1u;
  envelope["engine_version"] = s.engine_version;
  envelope["status"] = "ok";
  envelope["resolved_request"] = resolved_request<Json>(s.resolved_request);
  envelope["assumptions"] = notices<Json>(s.assumptions);
  envelope["warnings"] = notices<Json>(s.warnings);
  envelope["summary"] = summary_object<Json>(s.summary);
  // Set last, so in declared order samples is the final member. write_success_compact relies on
  // that position when it appends the samples after the rest.
  if (samples == Samples::Included) envelope[kSamplesKey] = samples_array<Json>(s.samples);
  return envelope;
}

}  // namespace

// Looks the name up by the enum's underlying value, which holds for the ten declared enumerators.
const char* error_code_name(SolveErrorCodeV1 code) { return kErrorCodeNames[static_cast<std::size_t>(code)]; }
const char* termination_name(SolveTerminationV1 termination) {
  return kTerminationNames[static_cast<std::size_t>(termination)];
}

// For 10001 samples the text ends "limit of 10000 exceeded: response has 10001 samples".
std::string sample_limit_message(std::size_t samples) {
  return "solve-json v1 response sample limit of " + std::to_string(kResponseSampleLimit) +
         " exceeded: response has " + std::to_string(samples) + " samples";
}

// The same limit as success_envelope, but returned as a ResourceLimit SolveErrorV1 located at
// $.sampling.interval_m. A caller can run it before writing to report the limit as a contract
// error instead of a plain message.
base::Result<void, SolveErrorV1> SolveSuccessV1::validate_for_serialization() const {
  if (samples.size() > kResponseSampleLimit)
    return base::Err(SolveErrorV1{SolveErrorCodeV1::ResourceLimit, sample_limit_message(samples.size()),
                            std::string("$.sampling.interval_m")});
  return {};
}

// Members in declared order: schema_version, status, error.
std::string write_error_envelope_compact(const SolveErrorV1& error) {
  return base::json_io::write_compact(error_envelope<nlohmann::ordered_json>(error));
}

base::Result<std::string> write_success_compact(const SolveSuccessV1& success) {
  // The samples are the envelope's last member: the rest is written as a
  // document and the samples directly in place of its closing brace.
  base::Result<nlohmann::ordered_json> envelope = success_envelope<nlohmann::ordered_json>(success, Samples::Omitted);
  // The limit is checked even with samples left out, so an oversized list is refused before any
  // text exists.
  if (!envelope) return base::Err(std::move(envelope).error());
  std::string out = base::json_io::write_compact(*envelope);
  // Compact text of a non-empty object ends with its closing brace. Dropping the brace and adding
  // a comma turns ..."summary":{...}} into ..."summary":{...},"samples":[...]}, the same text the
  // document would give.
  out.pop_back();
  out.push_back(',');
  base::json_io::append_json_string(out, kSamplesKey);
  out.push_back(':');
  append_samples_compact(out, success.samples);
  out.push_back('}');
  return out;
}

nlohmann::json error_value(const SolveErrorV1& error) { return error_object<nlohmann::json>(error); }
nlohmann::json error_envelope_value(const SolveErrorV1& error) { return error_envelope<nlohmann::json>(error); }
// Includes the samples, built as a document, and refuses an oversized list with the same limit
// text.
base::Result<nlohmann::json> success_value(const SolveSuccessV1& success) {
  return success_envelope<nlohmann::json>(success);
}

}  // namespace orvane::contract::solve_json
