// A JSON document that remembers where each value stood, for the readers of
// records that report the place of a wrong value (saved profiles, the online
// answers, the consent record). It is read by the reader of base/json_io.h,
// with the same rules and the same ParseError; only that members stay in
// text order and a repeated name is kept as a second member, so that the
// record reader can refuse repeats itself.
//
// Apart from json_io.h because a located value holds its scalar as a JSON
// value, and so needs the whole of <nlohmann/json.hpp>.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "base/result.h"

namespace orvane::base::json_io {

struct LocatedMember;
struct LocatedValue {
  // The value itself for null, boolean, number and string; an empty array or
  // object of the right kind otherwise (see elements / members).
  nlohmann::json scalar;
  std::vector<LocatedValue> elements;  // array elements
  std::vector<LocatedMember> members;  // object members, text order, repeats kept
  TextPosition start;                  // through the first byte of the value
  TextPosition end;                    // through the last byte of the value

  bool is_array() const { return scalar.is_array(); }
  bool is_object() const { return scalar.is_object(); }
};
struct LocatedMember {
  std::string name;
  TextPosition name_end;  // through the closing quote of the name
  LocatedValue value;
};
Result<LocatedValue, ParseError> parse_located(std::string_view text);

}  // namespace orvane::base::json_io
