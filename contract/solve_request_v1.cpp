/*
 * Defines the field tables shared by shape validation and typed decoding, and the typed decoders
 * that turn a JSON tree into SolveRequestV1. Each decode function passes its table to
 * decode_object, which matches every member to a table index and calls a lambda whose switch maps
 * that index to a record field. Positions are therefore binding: the case labels of each lambda,
 * the enumerator order against the name arrays, and the top-level table all rely on them. Errors
 * are plain text messages; the request decoder in solve_json.cpp wraps them in a SolveErrorV1.
 */
#include "contract/solve_request_v1.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/json_type_error.h"
#include "base/text_format.h"

namespace orvane::contract::solve_json {

using nlohmann::json;

// ---- Field tables ---------------------------------------------------------

namespace {

constexpr FieldKind kNumber = FieldKind::Number;

// Positions in each table are the case labels of its decoder below: moving `drag_model` from index
// 3 would make decode_projectile store values in the wrong member. The last entry of each table is
// handled by its switch's default.
const FieldDecl kProjectileFields[] = {
    {"mass_kg", kNumber, true},
    {"diameter_m", kNumber, true},
    {"length_m", kNumber, false},
    {"drag_model", FieldKind::Enumeration, true, kDragModelNames},
    {"ballistic_coefficient", kNumber, true},
};
const FieldDecl kRifleFields[] = {
    {"muzzle_velocity_mps", kNumber, true},
    {"sight_height_m", kNumber, false},
    {"muzzle_height_m", kNumber, false},
    {"twist_rate_m_per_turn", kNumber, false},
    {"twist_direction", FieldKind::Enumeration, false, kTwistDirectionNames},
};
const FieldDecl kShotFields[] = {
    {"max_range_m", kNumber, true},         {"zero_distance_m", kNumber, false},
    {"muzzle_angle_rad", kNumber, false},   {"aim_azimuth_rad", kNumber, false},
    {"shot_azimuth_rad", kNumber, false},   {"shooting_angle_rad", kNumber, false},
    {"cant_angle_rad", kNumber, false},     {"target_height_m", kNumber, false},
    {"ground_threshold_m", kNumber, false},
};
const FieldDecl kAtmosphereFields[] = {
    {"altitude_m", kNumber, false},        {"temperature_k", kNumber, false},
    {"pressure_pa", kNumber, false},       {"relative_humidity", kNumber, false},
    {"latitude_rad", kNumber, false},
};
// Every member but vertical_speed_mps is required here, unlike the wind's own fields, which are
// all optional.
const FieldDecl kWindSegmentFields[] = {
    {"until_distance_m", kNumber, true},
    {"speed_mps", kNumber, true},
    {"direction_from_rad", kNumber, true},
    {"vertical_speed_mps", kNumber, false},
};
// The segment list points at its element table through `record`, while the shape check reaches
// kWindSegmentSpec directly.
const FieldDecl kWindFields[] = {
    {"speed_mps", kNumber, false},
    {"direction_from_rad", kNumber, false},
    {"vertical_speed_mps", kNumber, false},
    {"segments", FieldKind::SegmentList, false, {}, &kWindSegmentSpec},
};
const FieldDecl kSolverFields[] = {
    {"method", FieldKind::Enumeration, false, kSolverMethodNames},
    {"time_step_s", kNumber, false},
};
// The magnus / enhanced_spin_drift conflict is checked in validate_effects, not by this table or
// its decoder.
const FieldDecl kEffectsFields[] = {
    {"magnus", FieldKind::Boolean, false},
    {"coriolis", FieldKind::Boolean, false},
    {"enhanced_spin_drift", FieldKind::Boolean, false},
};
const FieldDecl kSamplingFields[] = {
    {"interval_m", kNumber, false},
};
// Index 0 is the version marker, decoded without storing anything; indexes 1 to 8 match the cases
// of decode_request_record.
const FieldDecl kSolveRequestFields[] = {
    {"schema_version", FieldKind::VersionMarker, true},
    {"projectile", FieldKind::Record, true, {}, &kProjectileSpec},
    {"rifle", FieldKind::Record, true, {}, &kRifleSpec},
    {"shot", FieldKind::Record, true, {}, &kShotSpec},
    {"atmosphere", FieldKind::Record, true, {}, &kAtmosphereSpec},
    {"wind", FieldKind::Record, true, {}, &kWindSpec},
    {"solver", FieldKind::Record, true, {}, &kSolverSpec},
    {"effects", FieldKind::Record, true, {}, &kEffectsSpec},
    {"sampling", FieldKind::Record, true, {}, &kSamplingSpec},
};

}  // namespace

// The `expectation` text names the record in invalid-type messages, e.g. when a section is a
// number instead of an object.
const RecordFields kProjectileSpec{"struct ProjectileV1", kProjectileFields};
const RecordFields kRifleSpec{"struct RifleV1", kRifleFields};
const RecordFields kShotSpec{"struct ShotV1", kShotFields};
const RecordFields kAtmosphereSpec{"struct AtmosphereV1", kAtmosphereFields};
const RecordFields kWindSegmentSpec{"struct WindSegmentV1", kWindSegmentFields};
const RecordFields kWindSpec{"struct WindV1", kWindFields};
const RecordFields kSolverSpec{"struct SolverV1", kSolverFields};
const RecordFields kEffectsSpec{"struct EffectsV1", kEffectsFields};
const RecordFields kSamplingSpec{"struct SamplingV1", kSamplingFields};
const RecordFields kSolveRequestSpec{"struct SolveRequestV1", kSolveRequestFields};

// Indexes the name array by the enumerator's underlying value, so both must stay in the same
// order: DragModelV1::G7 is 2 and names "G7".
std::string_view value_name(DragModelV1 value) { return kDragModelNames[static_cast<std::size_t>(value)]; }
std::string_view value_name(TwistDirectionV1 value) {
  return kTwistDirectionNames[static_cast<std::size_t>(value)];
}
std::string_view value_name(SolverMethodV1 value) {
  return kSolverMethodNames[static_cast<std::size_t>(value)];
}

// An empty list yields the bare word nothing; the other forms quote every name in backticks.
std::string expected_names_text(std::span<const std::string_view> names) {
  auto quoted = [](std::string_view name) { return base::concat({"`", name, "`"}); };
  if (names.empty()) return "nothing";
  if (names.size() == 1) return quoted(names[0]);
  if (names.size() == 2) return quoted(names[0]) + " or " + quoted(names[1]);
  std::string text = "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += quoted(names[i]);
  }
  return text;
}

// ---- Typed decoding -------------------------------------------------------

namespace {

// Unsigned is tested first because nlohmann::json also reports unsigned values as integers; all
// three forms become double, so 3 and 3.0 decode alike, and integers beyond 2^53 may lose
// precision.
base::Result<double> number(const json& value) {
  if (value.is_number_unsigned()) return static_cast<double>(value.get<std::uint64_t>());
  if (value.is_number_integer()) return static_cast<double>(value.get<std::int64_t>());
  if (value.is_number_float()) return value.get<double>();
  return base::Err(base::json_io::invalid_type_message(value, "f64"));
}

base::Result<bool> boolean(const json& value) {
  if (value.is_boolean()) return value.get<bool>();
  return base::Err(base::json_io::invalid_type_message(value, "a boolean"));
}

// Matching is exact and case-sensitive: `g1` fails with unknown variant `g1`, expected one of
// `G1`, `G6`, `G7`, `G8`. The result is the matched name's index.
base::Result<std::size_t> enumeration(const json& value, std::span<const std::string_view> names) {
  if (!value.is_string()) return base::Err(base::json_io::invalid_type_message(value, "variant identifier"));
  const std::string& text = value.get_ref<const std::string&>();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == text) return i;
  return base::Err("unknown variant `" + text + "`, expected " + expected_names_text(names));
}

// Visits the members of an object in byte order; `assign(record, index,
// value)` decodes the member at `index` of the record's field table.
template <class Record, class Assign>
base::Result<Record> decode_object(const json& value, const RecordFields& table, Assign assign) {
  // Value-initialized, so required members keep their defaults until assigned and optional ones
  // stay empty when absent.
  if (!value.is_object()) return base::Err(base::json_io::invalid_type_message(value, table.expectation));
  Record record{};
  // Marks which table entries were present, for the missing-field pass after the loop.
  std::vector<bool> seen(table.fields.size(), false);
  // Members arrive in the object's iteration order (sorted keys for nlohmann::json's default map)
  // and the first failing member stops decoding, so a present member's type error wins over any
  // missing field.
  for (auto it = value.begin(); it != value.end(); ++it) {
    // `fields.size()` stands for no match; table names are unique, so at most one index matches.
    std::size_t index = table.fields.size();
    for (std::size_t i = 0; i < table.fields.size(); ++i)
      if (table.fields[i].name == it.key()) index = i;
    if (index == table.fields.size()) {
      std::vector<std::string_view> names;
      for (const FieldDecl& field : table.fields) names.push_back(field.name);
      return base::Err("unknown field `" + it.key() + "`, expected " + expected_names_text(names));
    }
    seen[index] = true;
    base::Result<void> decoded = assign(record, index, it.value());
    if (!decoded) return base::Err(std::move(decoded).error());
  }
  for (std::size_t i = 0; i < table.fields.size(); ++i)
    if (table.fields[i].required && !seen[i])
      return base::Err("missing field `" + std::string(table.fields[i].name) + "`");
  return record;
}

// Stores a decoded member into its place, or passes the error on.
template <class T, class Target>
base::Result<void> store(base::Result<T> decoded, Target& target) {
  // Target may be the plain field or an optional of its type; the decoded value moves into either.
  if (!decoded) return base::Err(std::move(decoded).error());
  target = std::move(*decoded);
  return {};
}

// Casts the matched name index to the enumerator, relying on the name array following the
// enumerator order.
template <class Enum>
base::Result<Enum> enum_value(const json& value, std::span<const std::string_view> names) {
  base::Result<std::size_t> index = enumeration(value, names);
  if (!index) return base::Err(std::move(index).error());
  return static_cast<Enum>(*index);
}

}  // namespace

base::Result<DragModelV1> decode_drag_model(const json& value) { return enum_value<DragModelV1>(value, kDragModelNames); }
base::Result<TwistDirectionV1> decode_twist_direction(const json& value) {
  return enum_value<TwistDirectionV1>(value, kTwistDirectionNames);
}
base::Result<SolverMethodV1> decode_solver_method(const json& value) {
  return enum_value<SolverMethodV1>(value, kSolverMethodNames);
}

// Case labels follow kProjectileFields: 0 mass_kg, 1 diameter_m, 2 length_m, 3 drag_model, and the
// default takes index 4.
base::Result<ProjectileV1> decode_projectile(const json& value) {
  return decode_object<ProjectileV1>(value, kProjectileSpec, [](ProjectileV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.mass_kg);
      case 1: return store(number(v), r.diameter_m);
      case 2: return store(number(v), r.length_m);
      case 3: return store(decode_drag_model(v), r.drag_model);
      default: return store(number(v), r.ballistic_coefficient);
    }
  });
}

base::Result<RifleV1> decode_rifle(const json& value) {
  return decode_object<RifleV1>(value, kRifleSpec, [](RifleV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.muzzle_velocity_mps);
      case 1: return store(number(v), r.sight_height_m);
      case 2: return store(number(v), r.muzzle_height_m);
      case 3: return store(number(v), r.twist_rate_m_per_turn);
      default: return store(decode_twist_direction(v), r.twist_direction);
    }
  });
}

base::Result<ShotV1> decode_shot(const json& value) {
  return decode_object<ShotV1>(value, kShotSpec, [](ShotV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.max_range_m);
      case 1: return store(number(v), r.zero_distance_m);
      case 2: return store(number(v), r.muzzle_angle_rad);
      case 3: return store(number(v), r.aim_azimuth_rad);
      case 4: return store(number(v), r.shot_azimuth_rad);
      case 5: return store(number(v), r.shooting_angle_rad);
      case 6: return store(number(v), r.cant_angle_rad);
      case 7: return store(number(v), r.target_height_m);
      default: return store(number(v), r.ground_threshold_m);
    }
  });
}

base::Result<AtmosphereV1> decode_atmosphere(const json& value) {
  return decode_object<AtmosphereV1>(value, kAtmosphereSpec, [](AtmosphereV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.altitude_m);
      case 1: return store(number(v), r.temperature_k);
      case 2: return store(number(v), r.pressure_pa);
      case 3: return store(number(v), r.relative_humidity);
      default: return store(number(v), r.latitude_rad);
    }
  });
}

base::Result<WindSegmentV1> decode_wind_segment(const json& value) {
  return decode_object<WindSegmentV1>(value, kWindSegmentSpec, [](WindSegmentV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.until_distance_m);
      case 1: return store(number(v), r.speed_mps);
      case 2: return store(number(v), r.direction_from_rad);
      default: return store(number(v), r.vertical_speed_mps);
    }
  });
}

base::Result<WindV1> decode_wind(const json& value) {
  return decode_object<WindV1>(value, kWindSpec, [](WindV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(number(v), r.speed_mps);
      case 1: return store(number(v), r.direction_from_rad);
      case 2: return store(number(v), r.vertical_speed_mps);
      default: {
        // The list is decoded element by element; the first bad element's message is returned
        // without its index, and an empty array gives an engaged, empty vector.
        if (!v.is_array()) return base::Err(base::json_io::invalid_type_message(v, "a sequence"));
        std::vector<WindSegmentV1> segments;
        segments.reserve(v.size());
        for (const json& element : v) {
          base::Result<WindSegmentV1> segment = decode_wind_segment(element);
          if (!segment) return base::Err(std::move(segment).error());
          segments.push_back(*segment);
        }
        r.segments = std::move(segments);
        return {};
      }
    }
  });
}

base::Result<SolverV1> decode_solver(const json& value) {
  return decode_object<SolverV1>(value, kSolverSpec, [](SolverV1& r, std::size_t i, const json& v) -> base::Result<void> {
    // Only two fields, so index 0 is the method and any other index the time step.
    if (i == 0) return store(decode_solver_method(v), r.method);
    return store(number(v), r.time_step_s);
  });
}

base::Result<EffectsV1> decode_effects(const json& value) {
  return decode_object<EffectsV1>(value, kEffectsSpec, [](EffectsV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return store(boolean(v), r.magnus);
      case 1: return store(boolean(v), r.coriolis);
      default: return store(boolean(v), r.enhanced_spin_drift);
    }
  });
}

base::Result<SamplingV1> decode_sampling(const json& value) {
  // A single field, so the index is not needed.
  return decode_object<SamplingV1>(value, kSamplingSpec, [](SamplingV1& r, std::size_t, const json& v) -> base::Result<void> {
    return store(number(v), r.interval_m);
  });
}

namespace {
// Applies the version rules of the request decoder with plain messages: only unsigned 1 passes,
// negative integers are unsupported, and anything else, 1.0 included, is an invalid type. Nothing
// is stored, since SchemaVersionV1 is empty.
base::Result<void> decode_version(const json& v) {
  if (v.is_number_unsigned()) {
    std::uint64_t n = v.get<std::uint64_t>();
    if (n == 1) return {};
    return base::Err("unsupported schema_version " + std::to_string(n) + "; expected 1");
  }
  if (v.is_number_integer()) {
    return base::Err("unsupported schema_version " + std::to_string(v.get<std::int64_t>()) + "; expected 1");
  }
  return base::Err(base::json_io::invalid_type_message(v, "the integer 1"));
}
}  // namespace

// The tree is moved into a const local owned for the whole decode; sections are decoded in key
// order, so `atmosphere` comes before `projectile`.
base::Result<SolveRequestV1> decode_request_record(json tree) {
  const json document = std::move(tree);
  return decode_object<SolveRequestV1>(document, kSolveRequestSpec, [](SolveRequestV1& r, std::size_t i, const json& v) -> base::Result<void> {
    switch (i) {
      case 0: return decode_version(v);
      case 1: return store(decode_projectile(v), r.projectile);
      case 2: return store(decode_rifle(v), r.rifle);
      case 3: return store(decode_shot(v), r.shot);
      case 4: return store(decode_atmosphere(v), r.atmosphere);
      case 5: return store(decode_wind(v), r.wind);
      case 6: return store(decode_solver(v), r.solver);
      case 7: return store(decode_effects(v), r.effects);
      default: return store(decode_sampling(v), r.sampling);
    }
  });
}

}  // namespace orvane::contract::solve_json
