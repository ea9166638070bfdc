/*
 * Checks the shape of a solve-json v1 request against the shared field tables, then hands the tree
 * to the typed decoder, turning each failure into a SolveErrorV1 located by a JSON path such as
 * `$.wind.segments[2].speed_mps`. Text is parsed first, and syntax errors carry a line and column
 * instead of a path. decode_solve_request_v1_document then checks the object, the version, the
 * top-level names and each section in a fixed order. Each section goes through check_section,
 * which uses validate_members for names and then checks member kinds, recursing through
 * check_segments for the wind's segment list. decode_request_record runs only after all these
 * pass, so its own messages surface only as an InvalidValue at `$`.
 */
#include "contract/solve_json.h"

#include <algorithm>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_io.h"

namespace orvane::contract::solve_json {

using nlohmann::json;
using Check = base::Result<void, SolveErrorV1>;
using Code = SolveErrorCodeV1;

// Builds an error located by a JSON path; parse errors in decode_solve_request_v1 carry a line and
// column in that place instead.
SolveErrorV1 protocol_error(SolveErrorCodeV1 code, std::string message, std::string path) {
  return SolveErrorV1{code, std::move(message), std::move(path)};
}

namespace {

// Joins a parent path and a member name with a dot: (`$.shot`, `max_range_m`) gives
// `$.shot.max_range_m`.
std::string member_path(std::string_view parent, std::string_view name) {
  std::string path(parent);
  path.push_back('.');
  path.append(name);
  return path;
}

// Returns a pointer into `object`, usable only while that object lives unchanged; null when the
// key is absent.
const json* find_member(const json& object, std::string_view key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// The path names the absent member itself, e.g. `$.rifle.muzzle_velocity_mps`, not its parent
// object.
SolveErrorV1 missing(std::string_view parent, std::string_view key) {
  return protocol_error(Code::MissingField, "missing required field `" + std::string(key) + "`",
                        member_path(parent, key));
}

// Declared ahead because check_section and check_segments call each other for the wind's segment
// list.
Check check_section(const json& value, const std::string& path, const RecordFields& table);

// The path is fixed because `wind.segments` is the only segment list; elements are checked as
// segment records at `$.wind.segments[0]`, `[1]` and so on, and the first failing element ends the
// check.
Check check_segments(const json& segments) {
  static const std::string kPath = "$.wind.segments";
  if (!segments.is_array()) return base::Err(protocol_error(Code::InvalidValue, "segments must be an array", kPath));
  std::size_t index = 0;
  for (const json& element : segments) {
    Check checked = check_section(element, kPath + "[" + std::to_string(index++) + "]", kWindSegmentSpec);
    if (!checked) return checked;
  }
  return {};
}

// The section check: an object; only allowed members, all required ones;
// required numbers, then optional numbers, then the other members, each in
// table order.
Check check_section(const json& value, const std::string& path, const RecordFields& table) {
  if (!value.is_object()) return base::Err(protocol_error(Code::InvalidValue, "expected an object", path));
  // Names come first: an unknown member, then a missing required one, is reported before any kind
  // is checked.
  if (Check members = validate_members(value, path, table.fields); !members) return members;
  // Numbers are checked in two passes, required ones first: in a projectile whose optional
  // `length_m` and required `ballistic_coefficient` are both strings, the error is at
  // `ballistic_coefficient` although `length_m` comes earlier in the table.
  for (bool required : {true, false}) {
    for (const FieldDecl& field : table.fields) {
      if (field.kind != FieldKind::Number || field.required != required) continue;
      const json* member = find_member(value, field.name);
      if (member == nullptr) {
        if (required) return base::Err(missing(path, field.name));
        continue;
      }
      if (!member->is_number())
        return base::Err(protocol_error(Code::InvalidValue, "expected a number", member_path(path, field.name)));
    }
  }
  // Then the other kinds in table order; numbers were handled above, and Record and VersionMarker
  // appear only in the top-level table, so the default does nothing.
  for (const FieldDecl& field : table.fields) {
    const json* member = find_member(value, field.name);
    if (member == nullptr) continue;
    switch (field.kind) {
      case FieldKind::Enumeration:
        if (Check e = validate_string_enum(*member, member_path(path, field.name), field.value_names); !e) return e;
        break;
      case FieldKind::SegmentList:
        // The member path is not passed on, since check_segments builds its own `$.wind.segments`
        // paths.
        if (Check s = check_segments(*member); !s) return s;
        break;
      case FieldKind::Boolean:
        if (!member->is_boolean())
          return base::Err(protocol_error(Code::InvalidValue, "expected a boolean", member_path(path, field.name)));
        break;
      default:
        break;
    }
  }
  return {};
}

// True only for a present boolean `true`; an absent member, `false` or a non-boolean counts as not
// set.
bool flag_set(const json& object, std::string_view key) {
  const json* member = find_member(object, key);
  return member != nullptr && member->is_boolean() && member->get<bool>();
}

}  // namespace

// Unlike find_member, an absent key is an error located at `parent_path.key`; the returned pointer
// points into `object`.
base::Result<const json*, SolveErrorV1> required_value(const json& object, std::string_view key,
                                                 std::string_view parent_path) {
  const json* member = find_member(object, key);
  if (member == nullptr) return base::Err(missing(parent_path, key));
  return member;
}

// Members are visited in the object's iteration order (sorted by key for nlohmann::json's default
// map), so of several unknown members the alphabetically first is reported; missing members follow
// in table order, only after no unknown one was found.
Check validate_members(const json& object, std::string_view path, std::span<const FieldDecl> fields) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool allowed = std::any_of(fields.begin(), fields.end(), [&](const FieldDecl& f) { return f.name == it.key(); });
    if (!allowed)
      return base::Err(
          protocol_error(Code::UnknownField, "unknown field `" + it.key() + "`", member_path(path, it.key())));
  }
  for (const FieldDecl& field : fields)
    if (field.required && find_member(object, field.name) == nullptr) return base::Err(missing(path, field.name));
  return {};
}

// A non-string fails without listing choices; a string outside the set gets every allowed name,
// e.g. invalid value `G2`; expected one of G1, G6, G7, G8.
Check validate_string_enum(const json& value, std::string path, std::span<const std::string_view> allowed) {
  if (!value.is_string()) return base::Err(protocol_error(Code::InvalidValue, "expected a string enum value", std::move(path)));
  const std::string& text = value.get_ref<const std::string&>();
  if (std::find(allowed.begin(), allowed.end(), text) != allowed.end()) return {};
  std::string list;
  for (std::size_t i = 0; i < allowed.size(); ++i) {
    if (i > 0) list += ", ";
    list += allowed[i];
  }
  return base::Err(protocol_error(Code::InvalidValue, "invalid value `" + text + "`; expected one of " + list,
                            std::move(path)));
}

// Each section checker fixes its section's root path and its field table.
Check validate_projectile(const json& value) { return check_section(value, "$.projectile", kProjectileSpec); }
Check validate_rifle(const json& value) { return check_section(value, "$.rifle", kRifleSpec); }
Check validate_shot(const json& value) { return check_section(value, "$.shot", kShotSpec); }
Check validate_atmosphere(const json& value) { return check_section(value, "$.atmosphere", kAtmosphereSpec); }
Check validate_wind(const json& value) { return check_section(value, "$.wind", kWindSpec); }
Check validate_solver(const json& value) { return check_section(value, "$.solver", kSolverSpec); }
Check validate_sampling(const json& value) { return check_section(value, "$.sampling", kSamplingSpec); }
// The conflict is checked only once the shape is valid, and only two `true` flags conflict; one
// true with the other false or absent passes.
Check validate_effects(const json& value) {
  if (Check shape = check_section(value, "$.effects", kEffectsSpec); !shape) return shape;
  if (flag_set(value, "magnus") && flag_set(value, "enhanced_spin_drift"))
    return base::Err(protocol_error(Code::ConflictingFields, "magnus and enhanced_spin_drift cannot both be enabled", "$.effects"));
  return {};
}

// Taken by value so the tree can be moved into the typed decoder at the end.
base::Result<SolveRequestV1, SolveErrorV1> decode_solve_request_v1_document(json document) {
  if (!document.is_object()) return base::Err(protocol_error(Code::InvalidValue, "expected an object", "$"));

  // The version is checked before any other member, so a request of another version is refused as
  // unsupported whatever its other members are.
  base::Result<const json*, SolveErrorV1> version = required_value(document, "schema_version", "$");
  if (!version) return base::Err(std::move(version).error());
  const json& v = **version;
  // When parsed from text, non-negative integers are stored as unsigned, so this branch holds 1;
  // the signed branch then sees negatives such as -1 (UnsupportedSchemaVersion), while 1.0 or "1"
  // fall to InvalidValue.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() != 1)
      return base::Err(protocol_error(Code::UnsupportedSchemaVersion,
                                "unsupported schema_version " + std::to_string(v.get<std::uint64_t>()) + "; expected 1",
                                "$.schema_version"));
  } else if (v.is_number_integer()) {
    return base::Err(protocol_error(Code::UnsupportedSchemaVersion,
                              "unsupported schema_version " + std::to_string(v.get<std::int64_t>()) + "; expected 1",
                              "$.schema_version"));
  } else {
    return base::Err(protocol_error(Code::InvalidValue, "schema_version must be the integer 1", "$.schema_version"));
  }

  // Top-level names are checked after the version, so an unknown top-level member is reported
  // before any section's error.
  if (Check top = validate_members(document, "$", kSolveRequestSpec.fields); !top)
    return base::Err(std::move(top).error());

  using Validator = Check (*)(const json&);
  // Sections are checked in this fixed order, not the document's, and the first failing section is
  // the one reported.
  static constexpr std::pair<std::string_view, Validator> kSections[] = {
      {"projectile", validate_projectile}, {"rifle", validate_rifle},   {"shot", validate_shot},
      {"atmosphere", validate_atmosphere}, {"wind", validate_wind},     {"solver", validate_solver},
      {"effects", validate_effects},       {"sampling", validate_sampling},
  };
  for (const auto& [name, validate] : kSections) {
    base::Result<const json*, SolveErrorV1> section = required_value(document, name, "$");
    if (!section) return base::Err(std::move(section).error());
    if (Check checked = validate(**section); !checked) return base::Err(std::move(checked).error());
  }

  // Reached only after every check above passed; any message the typed decoder still returns
  // becomes an InvalidValue at `$`.
  base::Result<SolveRequestV1> decoded = decode_request_record(std::move(document));
  if (!decoded) return base::Err(protocol_error(Code::InvalidValue, std::move(decoded).error(), "$"));
  return std::move(decoded).value();
}

base::Result<SolveRequestV1, SolveErrorV1> decode_solve_request_v1(std::string_view text) {
  // Syntax errors are located by line and column, not by a JSON path.
  base::Result<json, base::json_io::ParseError> document = base::json_io::parse_json(text);
  if (!document) {
    // The message keeps the reader's numbers; the location is at least 1:1.
    const base::json_io::ParseError& fault = document.error();
    return base::Err(SolveErrorV1{Code::InvalidJson, fault.message(),
                            LineColumn{std::max<std::uint64_t>(fault.line, 1), std::max<std::uint64_t>(fault.column, 1)}});
  }
  return decode_solve_request_v1_document(std::move(document).value());
}

}  // namespace orvane::contract::solve_json
