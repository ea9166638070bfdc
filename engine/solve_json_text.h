// The JSON text facilities of the solve contract and the MCP server: reading
// one document into the dynamic value (objects keep their keys in byte order,
// numbers keep their literal's form, 127 levels of nesting at most, faults
// reported with a description, a line and a column), checking UTF-8, and
// writing compact JSON with the contract's number and string rules (shortest
// round-trip numbers with at least one fractional digit or an exponent,
// non-finite numbers as null, keys in the value's own order).
//
// The writer is a template over the two dynamic value kinds: `nlohmann::json`
// (keys in byte order) and `nlohmann::ordered_json` (keys in insertion order,
// used for records written in their declared member order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/result.h"

namespace orvane::solve_json {

// A text that is not one JSON document.
struct JsonReadFault {
  std::string description;  // such as "trailing characters"
  std::uint64_t line = 0;   // from 1
  std::uint64_t column = 0; // bytes into the line, 0 at the start of a line
};

Result<nlohmann::json, JsonReadFault> read_json_document(std::string_view text);

// The length of the longest prefix of `bytes` that is strict UTF-8 (RFC 3629);
// equal to bytes.size() when the whole text is valid.
std::size_t valid_utf8_prefix(std::string_view bytes);

// The line (from 1) and column (characters, from 1) of byte position `p` of a
// valid UTF-8 prefix.
struct TextPosition {
  std::uint64_t line = 1;
  std::uint64_t column = 1;
};
TextPosition utf8_position(std::string_view text, std::size_t p);

void append_json_number(std::string& out, double value);
void append_json_string(std::string& out, std::string_view text);

namespace detail {
template <class Json>
void append_compact(std::string& out, const Json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
    case nlohmann::json::value_t::discarded:
      out += "null";
      break;
    case nlohmann::json::value_t::boolean:
      out += value.template get<bool>() ? "true" : "false";
      break;
    case nlohmann::json::value_t::number_unsigned:
      out += std::to_string(value.template get<std::uint64_t>());
      break;
    case nlohmann::json::value_t::number_integer:
      out += std::to_string(value.template get<std::int64_t>());
      break;
    case nlohmann::json::value_t::number_float:
      append_json_number(out, value.template get<double>());
      break;
    case nlohmann::json::value_t::string:
      append_json_string(out, value.template get_ref<const std::string&>());
      break;
    case nlohmann::json::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        append_compact(out, element);
      }
      out.push_back(']');
      break;
    }
    case nlohmann::json::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        append_json_string(out, it.key());
        out.push_back(':');
        append_compact(out, it.value());
      }
      out.push_back('}');
      break;
    }
    case nlohmann::json::value_t::binary:
      out += "null";
      break;
  }
}
}  // namespace detail

// Compact JSON text of a value: no white space, no line feed.
template <class Json>
std::string write_compact_json(const Json& value) {
  std::string out;
  detail::append_compact(out, value);
  return out;
}

}  // namespace orvane::solve_json
