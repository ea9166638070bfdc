/*
 * Reads and writes saved profiles as JSON, with one table, kFields, driving every direction: it
 * gives each field's key, its place in the array form and the member it fills. profile_from_json
 * parses the text with source positions and passes an object to read_object_form or an array to
 * read_array_form. Both send each value through read_field and then fill in a missing temperature
 * or pressure with apply_atmosphere_defaults. profile_to_json walks the same table to write keys
 * in table order. first_non_finite_field walks it to name the first number that is not finite.
 */
#include "profiles/profile_data.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/json_located.h"
#include "base/json_type_error.h"
#include "base/text_format.h"
#include "base/unicode_text.h"

namespace orvane::profiles {
namespace {

using base::json_io::LocatedValue;
using base::json_io::TextPosition;

// One field of the record: its key, where it lives, and how it is read and
// written. Exactly one member pointer is set.
struct FieldDecl {
  // Matched byte for byte against a member name when reading, and written unchanged as the key.
  const char* key;
  bool required = false;          // a file without it is refused
  // Only profile_to_json reads this; when reading, every optional field accepts null whether or
  // not this is set.
  bool null_when_absent = false;  // written as null when absent (else left out)
  // read_field and profile_to_json test the pointers in this order and act on the first one that
  // is set.
  std::string ProfileData::*text = nullptr;
  double ProfileData::*number = nullptr;
  std::optional<double> ProfileData::*optional_number = nullptr;
  std::optional<std::string> ProfileData::*optional_text = nullptr;
  std::optional<bool> ProfileData::*optional_flag = nullptr;
  std::optional<std::vector<ProfileBcSegment>> ProfileData::*bc_segments = nullptr;
  std::optional<std::vector<ProfileDragPoint>> ProfileData::*drag_curve = nullptr;
};

// The fields in declared order: the order of the keys in a file and of the
// values in the array form. The required ones come first.
const std::array<FieldDecl, 25> kFields{{
    {.key = "name", .required = true, .text = &ProfileData::name},
    {.key = "velocity", .required = true, .number = &ProfileData::velocity},
    {.key = "bc", .required = true, .number = &ProfileData::bc},
    {.key = "mass", .required = true, .number = &ProfileData::mass},
    {.key = "diameter", .required = true, .number = &ProfileData::diameter},
    {.key = "drag_model", .required = true, .text = &ProfileData::drag_model},
    {.key = "twist_rate", .null_when_absent = true, .optional_number = &ProfileData::twist_rate},
    {.key = "sight_height", .null_when_absent = true, .optional_number = &ProfileData::sight_height},
    {.key = "zero_distance", .null_when_absent = true, .optional_number = &ProfileData::zero_distance},
    {.key = "units", .text = &ProfileData::units},
    {.key = "temperature", .number = &ProfileData::temperature},
    {.key = "pressure", .number = &ProfileData::pressure},
    {.key = "humidity", .number = &ProfileData::humidity},
    {.key = "altitude", .number = &ProfileData::altitude},
    {.key = "bullet_name", .null_when_absent = true, .optional_text = &ProfileData::bullet_name},
    {.key = "created", .null_when_absent = true, .optional_text = &ProfileData::created},
    {.key = "wind_speed", .optional_number = &ProfileData::wind_speed},
    {.key = "wind_direction", .optional_number = &ProfileData::wind_direction},
    {.key = "shooting_angle", .optional_number = &ProfileData::shooting_angle},
    {.key = "auto_zero", .optional_number = &ProfileData::auto_zero},
    {.key = "twist_right", .optional_flag = &ProfileData::twist_right},
    {.key = "use_bc_segments", .optional_flag = &ProfileData::use_bc_segments},
    {.key = "bullet_length", .optional_number = &ProfileData::bullet_length},
    {.key = "bc_segments", .bc_segments = &ProfileData::bc_segments},
    {.key = "drag_curve", .drag_curve = &ProfileData::drag_curve},
}};
// Both readers treat the first this many entries of kFields as required, so it must match the
// leading run of entries with required set; the array form also takes it as its shortest allowed
// length.
constexpr std::size_t kRequiredFieldCount = 6;

// The two-number records inside a profile.
struct PairShape {
  // The expected-type text used in errors; first and second are the two object keys, and also the
  // meanings of array positions 0 and 1.
  const char* record;  // "struct ProfileBcSegment"
  const char* first;
  const char* second;
};
// A BC segment is read from {"bc": ..., "velocity_mps": ...} or from [bc, velocity_mps], and
// written in the object form.
constexpr PairShape kBcSegmentSpec{"struct ProfileBcSegment", "bc", "velocity_mps"};
constexpr PairShape kDragPointSpec{"struct ProfileDragPoint", "mach", "cd"};
// Named as the expected type when the document is neither an object nor an array, and in the array
// form's length error.
constexpr const char* kProfileRecord = "struct ProfileData";

base::ErrValue<std::string> fault_at(const std::string& description, TextPosition at) {
  return base::Err(base::json_io::ParseError{description, at.line, at.column}.message());
}

// A profile file names a string of the wrong kind in its debug form.
constexpr base::json_io::FoundValueStyle kFoundValueStyle{.text = base::json_io::FoundValueStyle::Text::Debug};

// Reported at the value's first character.
base::ErrValue<std::string> invalid_type(const LocatedValue& value, const std::string& expected) {
  return fault_at(base::json_io::invalid_type_message(value.scalar, expected, kFoundValueStyle), value.start);
}

// Reported at the array's end, where the whole count is known; a three-element array gives
// "invalid length 3, expected ...".
base::ErrValue<std::string> invalid_length(const LocatedValue& array, const std::string& expected) {
  return fault_at("invalid length " + std::to_string(array.elements.size()) + ", expected " + expected,
                  array.end);
}

// Any JSON number, integer or not, is taken as a double.
base::Result<double> read_number(const LocatedValue& value) {
  if (!value.scalar.is_number()) return invalid_type(value, "f64");
  return value.scalar.get<double>();
}

base::Result<std::string> read_text(const LocatedValue& value) {
  if (!value.scalar.is_string()) return invalid_type(value, "a string");
  return value.scalar.get<std::string>();
}

base::Result<bool> read_flag(const LocatedValue& value) {
  if (!value.scalar.is_boolean()) return invalid_type(value, "a boolean");
  return value.scalar.get<bool>();
}

// A two-number record, as an object with its two keys or as an array of two.
base::Result<std::pair<double, double>> read_pair(const LocatedValue& value, const PairShape& shape) {
  // Array form: exactly two numbers, first then second.
  if (value.is_array()) {
    const std::string expected = std::string(shape.record) + " with 2 elements";
    if (value.elements.size() != 2) return invalid_length(value, expected);
    auto first = read_number(value.elements[0]);
    if (!first) return base::Err(first.error());
    auto second = read_number(value.elements[1]);
    if (!second) return base::Err(second.error());
    return std::pair{*first, *second};
  }
  // Object form: keys other than the shape's two are skipped without their values being read, so
  // {"mach": 0.9, "cd": 0.4, "note": "x"} gives (0.9, 0.4).
  if (!value.is_object()) return invalid_type(value, shape.record);
  std::optional<double> first;
  std::optional<double> second;
  for (const auto& member : value.members) {
    std::optional<double>* slot = member.name == shape.first    ? &first
                                  : member.name == shape.second ? &second
                                                               : nullptr;
    if (slot == nullptr) continue;
    // A repeated key is refused at the end of its second occurrence, even when both values agree.
    if (slot->has_value()) return fault_at("duplicate field `" + member.name + "`", member.name_end);
    auto number = read_number(member.value);
    if (!number) return base::Err(number.error());
    *slot = *number;
  }
  // A missing key is reported at the object's closing position; when both are missing, the first
  // is named.
  if (!first) return fault_at(std::string("missing field `") + shape.first + "`", value.end);
  if (!second) return fault_at(std::string("missing field `") + shape.second + "`", value.end);
  return std::pair{*first, *second};
}

template <class Element>
base::Result<std::optional<std::vector<Element>>> read_list(const LocatedValue& value, const PairShape& shape) {
  // Null means no list at all and gives nullopt, while an empty array gives an empty list;
  // read_field stores either as it stands.
  if (value.scalar.is_null()) return std::optional<std::vector<Element>>{};
  if (!value.is_array()) return invalid_type(value, "a sequence");
  std::vector<Element> list;
  list.reserve(value.elements.size());
  for (const auto& element : value.elements) {
    auto pair = read_pair(element, shape);
    // The first element that fails stops the read, and its error is returned.
    if (!pair) return base::Err(pair.error());
    list.push_back(Element{pair->first, pair->second});
  }
  return std::optional<std::vector<Element>>{std::move(list)};
}

// Reads one field's value into the record.
base::Result<void> read_field(const FieldDecl& field, const LocatedValue& value, ProfileData& out) {
  // Only the optional branches use this; a null given for a text or number field reaches read_text
  // or read_number and is refused as the wrong type.
  const bool null = value.scalar.is_null();
  if (field.text) {
    auto text = read_text(value);
    if (!text) return base::Err(text.error());
    out.*field.text = std::move(*text);
  } else if (field.number) {
    auto number = read_number(value);
    if (!number) return base::Err(number.error());
    out.*field.number = *number;
  } else if (field.optional_number) {
    if (null) {
      (out.*field.optional_number).reset();
    } else {
      auto number = read_number(value);
      if (!number) return base::Err(number.error());
      out.*field.optional_number = *number;
    }
  } else if (field.optional_text) {
    if (null) {
      (out.*field.optional_text).reset();
    } else {
      auto text = read_text(value);
      if (!text) return base::Err(text.error());
      out.*field.optional_text = std::move(*text);
    }
  } else if (field.optional_flag) {
    if (null) {
      (out.*field.optional_flag).reset();
    } else {
      auto flag = read_flag(value);
      if (!flag) return base::Err(flag.error());
      out.*field.optional_flag = *flag;
    }
  } else if (field.bc_segments) {
    auto list = read_list<ProfileBcSegment>(value, kBcSegmentSpec);
    if (!list) return base::Err(list.error());
    out.*field.bc_segments = std::move(*list);
  } else if (field.drag_curve) {
    auto list = read_list<ProfileDragPoint>(value, kDragPointSpec);
    if (!list) return base::Err(list.error());
    out.*field.drag_curve = std::move(*list);
  }
  return {};
}

// "metric" once blanks at either end are gone and capitals folded.
bool names_metric(const std::string& units) {
  // " Metric " counts as metric; any other text, including an unknown unit name, picks the
  // imperial defaults.
  return base::ascii_lowercase(base::trim_white_space(units)) == "metric";
}

// A record whose file leaves out the temperature or the pressure takes the
// standard values of its own unit system.
void apply_atmosphere_defaults(ProfileData& out, bool has_temperature, bool has_pressure) {
  const bool metric = names_metric(out.units);
  if (!has_temperature) out.temperature = metric ? kMetricDefaultTemperatureC : kImperialDefaultTemperatureF;
  if (!has_pressure) out.pressure = metric ? kMetricDefaultPressureHpa : kImperialDefaultPressureInHg;
}

bool is_key(const FieldDecl& field, const char* key) { return std::string_view(field.key) == key; }

base::Result<ProfileData> read_object_form(const LocatedValue& object) {
  ProfileData out;
  // Indexed like kFields; it serves the duplicate check, the required check and the temperature
  // and pressure presence below.
  std::array<bool, kFields.size()> seen{};
  for (const auto& member : object.members) {
    for (std::size_t i = 0; i < kFields.size(); ++i) {
      // A member name that matches no entry is skipped without its value being checked.
      if (member.name != kFields[i].key) continue;
      if (seen[i]) return fault_at("duplicate field `" + member.name + "`", member.name_end);
      seen[i] = true;
      auto read = read_field(kFields[i], member.value, out);
      if (!read) return base::Err(read.error());
      break;
    }
  }
  // Checked only after the whole object has been read, so a type error in any member is reported
  // before a missing required field.
  for (std::size_t i = 0; i < kRequiredFieldCount; ++i) {
    if (!seen[i]) return fault_at(std::string("missing field `") + kFields[i].key + "`", object.end);
  }
  bool has_temperature = false;
  bool has_pressure = false;
  // The two atmosphere entries are found by key, not by position in the table.
  for (std::size_t i = 0; i < kFields.size(); ++i) {
    if (is_key(kFields[i], "temperature")) has_temperature = seen[i];
    if (is_key(kFields[i], "pressure")) has_pressure = seen[i];
  }
  // This runs after every member has been read, so the units key picks the defaults wherever it
  // stands in the object.
  apply_atmosphere_defaults(out, has_temperature, has_pressure);
  return out;
}

base::Result<ProfileData> read_array_form(const LocatedValue& array) {
  const std::string expected = std::string(kProfileRecord) + " with 25 elements";
  // Anything from 6 to 25 values is accepted, though the expected text names the full 25.
  if (array.elements.size() < kRequiredFieldCount || array.elements.size() > kFields.size()) {
    return invalid_length(array, expected);
  }
  ProfileData out;
  bool has_temperature = false;
  bool has_pressure = false;
  // Values bind by position: element i fills kFields[i], so a field can be left out only by ending
  // the array early. An array of 11 elements ends at temperature (index 10), so only the pressure
  // default applies.
  for (std::size_t i = 0; i < array.elements.size(); ++i) {
    auto read = read_field(kFields[i], array.elements[i], out);
    if (!read) return base::Err(read.error());
    if (is_key(kFields[i], "temperature")) has_temperature = true;
    if (is_key(kFields[i], "pressure")) has_pressure = true;
  }
  apply_atmosphere_defaults(out, has_temperature, has_pressure);
  return out;
}

// Each element becomes an object holding the shape's two keys in shape order.
nlohmann::ordered_json pair_list_json(const auto& list, const PairShape& shape, auto first, auto second) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const auto& element : list) {
    nlohmann::ordered_json item;
    item[shape.first] = element.*first;
    item[shape.second] = element.*second;
    out.push_back(std::move(item));
  }
  return out;
}

}  // namespace

std::string default_unit_system() { return "imperial"; }

std::string profile_to_json(const ProfileData& profile) {
  // ordered_json keeps insertion order, so the keys come out in kFields order.
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  for (const FieldDecl& field : kFields) {
    // Stays null for an absent optional; the check at the end of the loop decides whether it is
    // written at all.
    nlohmann::ordered_json value;  // null
    bool present = true;
    if (field.text) {
      value = profile.*field.text;
    } else if (field.number) {
      value = profile.*field.number;
    } else if (field.optional_number) {
      present = (profile.*field.optional_number).has_value();
      if (present) value = *(profile.*field.optional_number);
    } else if (field.optional_text) {
      present = (profile.*field.optional_text).has_value();
      if (present) value = *(profile.*field.optional_text);
    } else if (field.optional_flag) {
      present = (profile.*field.optional_flag).has_value();
      if (present) value = *(profile.*field.optional_flag);
    } else if (field.bc_segments) {
      const auto& list = profile.*field.bc_segments;
      present = list.has_value();
      if (present) {
        value = pair_list_json(*list, kBcSegmentSpec, &ProfileBcSegment::bc, &ProfileBcSegment::velocity_mps);
      }
    } else if (field.drag_curve) {
      const auto& list = profile.*field.drag_curve;
      present = list.has_value();
      if (present) value = pair_list_json(*list, kDragPointSpec, &ProfileDragPoint::mach, &ProfileDragPoint::cd);
    }
    // An absent twist_rate is written as "twist_rate": null, while an absent wind_speed is left
    // out.
    if (present || field.null_when_absent) out[field.key] = std::move(value);
  }
  return base::json_io::write_pretty(out);
}

base::Result<ProfileData> profile_from_json(std::string_view text) {
  auto document = base::json_io::parse_located(text);
  // A parse error already carries its own position.
  if (!document) return base::Err(document.error().message());
  if (document->is_object()) return read_object_form(*document);
  if (document->is_array()) return read_array_form(*document);
  // A scalar at the top level is refused at its start.
  return invalid_type(*document, kProfileRecord);
}

std::optional<std::string> first_non_finite_field(const ProfileData& profile) {
  for (const FieldDecl& field : kFields) {
    // Fields are checked in table order, and pair lists element by element with the first number
    // before the second, so the name returned is the earliest bad number in the written file.
    if (field.number && !std::isfinite(profile.*field.number)) return std::string(field.key);
    if (field.optional_number) {
      const auto& value = profile.*field.optional_number;
      if (value && !std::isfinite(*value)) return std::string(field.key);
    }
    // Captures the current field so that the returned name can be built as "key[index].member".
    const auto check_pairs = [&](const auto& list, const PairShape& shape, auto first,
                                 auto second) -> std::optional<std::string> {
      if (!list) return std::nullopt;
      for (std::size_t i = 0; i < list->size(); ++i) {
        const auto& element = (*list)[i];
        const char* bad = !std::isfinite(element.*first)    ? shape.first
                          : !std::isfinite(element.*second) ? shape.second
                                                            : nullptr;
        // A NaN velocity_mps in the third segment gives "bc_segments[2].velocity_mps".
        if (bad) return std::string(field.key) + "[" + std::to_string(i) + "]." + bad;
      }
      return std::nullopt;
    };
    if (field.bc_segments) {
      if (auto bad = check_pairs(profile.*field.bc_segments, kBcSegmentSpec, &ProfileBcSegment::bc,
                                 &ProfileBcSegment::velocity_mps)) {
        return bad;
      }
    }
    if (field.drag_curve) {
      if (auto bad = check_pairs(profile.*field.drag_curve, kDragPointSpec, &ProfileDragPoint::mach,
                                 &ProfileDragPoint::cd)) {
        return bad;
      }
    }
  }
  return std::nullopt;
}

}  // namespace orvane::profiles
