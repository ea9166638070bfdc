// A schema-less reader of the protocol-buffer wire format: it splits one
// message into its fields and nothing more.
//
// Every field is kept, repeated and unknown ones included, in file order;
// the caller gives each its meaning and reads a nested message by calling
// parse_message again on the bytes of a length-delimited field. A varint is
// at most kMaxVarintBytes long: the tenth byte gives only bit 63 (its bits 1
// to 6 are dropped), and a tenth byte that announces an eleventh is an
// overflow, or a truncation when the input ends there. A tag of 2^35 or more
// (a field number beyond 32 bits) is an overflow; wire types 3 and 4
// (groups), 6 and 7 are refused. Every read is bounds-checked first, so no
// input can make the reader look outside its byte range, and the result is
// all or nothing: the first fault is returned and no partial list escapes.
// Length-delimited values are views into the caller's buffer; the only
// allocation is the field list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"

namespace orvane::profiles::profile_import::wire {

inline constexpr std::size_t kMaxVarintBytes = 10;
// The smallest tag whose field number no longer fits in 32 bits.
inline constexpr std::uint64_t kFirstOverflowingTag = std::uint64_t{1} << 35;

// The reader's faults; text() gives the message shown after
// "malformed protobuf payload: ".
struct WireError {
  enum class Kind { Truncated, VarintOverflow, UnsupportedWireType };
  Kind kind = Kind::Truncated;
  std::uint8_t wire_type = 0;  // for UnsupportedWireType

  // "input truncated mid-field", "varint exceeds 64 bits" or
  // "unsupported wire type {}".
  std::string text() const;
  friend bool operator==(const WireError&, const WireError&) = default;
};

// The value of a field, by wire type: 0 Varint, 1 Fixed64, 2 Bytes,
// 5 Fixed32. The fixed values keep their bytes as they stand in the input.
struct Varint {
  std::uint64_t value = 0;
};
struct Fixed64 {
  std::array<std::uint8_t, 8> bytes{};
};
struct Bytes {
  std::string_view view;  // into the caller's buffer
};
struct Fixed32 {
  std::array<std::uint8_t, 4> bytes{};
};
using WireValue = std::variant<Varint, Fixed64, Bytes, Fixed32>;

struct WireField {
  std::uint32_t number = 0;  // 0 is accepted
  WireValue value;
};

// Reads one varint at `position` and moves `position` just past it. After an
// error the position is of no further use.
base::Result<std::uint64_t, WireError> read_varint(std::string_view bytes, std::size_t& position);

// The fields of the whole byte range, in file order; an empty input is an
// empty message.
base::Result<std::vector<WireField>, WireError> parse_message(std::string_view bytes);

}  // namespace orvane::profiles::profile_import::wire
