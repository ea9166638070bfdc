/*
 * Splits a protocol-buffer message into a flat list of tagged fields without knowing its schema.
 * parse_message reads a tag varint, splits it into a field number and a wire type, then reads the
 * value through read_varint or a fixed-width copy. Length-delimited values keep a view of the
 * input, so the input must outlive the fields. The first truncated, overlong or unsupported field
 * aborts the whole message.
 */
#include "profiles/a7p/wire.h"

#include <algorithm>

namespace orvane::profiles::profile_import::wire {
namespace {

constexpr std::uint8_t kContinuationBit = 0x80;
constexpr std::uint8_t kPayloadBits = 0x7F;
// Each varint byte carries 7 payload bits, low group first; e.g. 0xAC 0x02 reads 0x2C + (2 << 7) =
// 300.
constexpr unsigned kBitsPerVarintByte = 7;
// A tag is the number shifted left by 3, OR the wire type; e.g. varint 0xD2 0x01 is 210, which is
// field 26 with type 2.
constexpr unsigned kWireTypeBits = 3;
constexpr std::uint64_t kWireTypeMask = 0x7;

// Types 3, 4, 6 and 7 have no entry, so they fall to the unsupported branch of parse_message.
enum WireType : std::uint8_t {
  kVarintType = 0,
  kFixed64Type = 1,
  kLengthDelimitedType = 2,
  kFixed32Type = 5,
};

std::uint8_t byte_at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

template <std::size_t N>
std::array<std::uint8_t, N> copy_fixed(std::string_view bytes, std::size_t position) {
  std::array<std::uint8_t, N> out{};
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), N, out.begin());
  return out;
}

// Leaves wire_type at 0; only UnsupportedWireType carries a meaningful type.
WireError fault(WireError::Kind kind) { return WireError{kind, 0}; }

}  // namespace

std::string WireError::text() const {
  switch (kind) {
    case Kind::Truncated: return "input truncated mid-field";
    case Kind::VarintOverflow: return "varint exceeds 64 bits";
    case Kind::UnsupportedWireType: return "unsupported wire type " + std::to_string(wire_type);
  }
  return {};
}

// Position advances past every byte consumed, even on failure.
base::Result<std::uint64_t, WireError> read_varint(std::string_view bytes, std::size_t& position) {
  std::uint64_t value = 0;
  for (std::size_t k = 0; k < kMaxVarintBytes; ++k) {
    if (position >= bytes.size()) return base::Err(fault(WireError::Kind::Truncated));
    const std::uint8_t byte = byte_at(bytes, position++);
    // The tenth byte has room only for bit 63; its other payload bits fall
    // off the top of the shift.
    value |= static_cast<std::uint64_t>(byte & kPayloadBits) << (kBitsPerVarintByte * k);
    if ((byte & kContinuationBit) == 0) return value;
  }
  // Ten bytes, and the last still announces more: at the end of the input
  // the number is cut off, otherwise it is too long (the eleventh byte is
  // not examined).
  if (position >= bytes.size()) return base::Err(fault(WireError::Kind::Truncated));
  return base::Err(fault(WireError::Kind::VarintOverflow));
}

base::Result<std::vector<WireField>, WireError> parse_message(std::string_view bytes) {
  std::vector<WireField> fields;
  std::size_t position = 0;
  while (position < bytes.size()) {
    auto tag = read_varint(bytes, position);
    if (!tag) return base::Err(tag.error());
    // Refused before the shift and the narrowing to 32 bits, so an oversized tag cannot wrap into
    // a small field number.
    if (*tag >= kFirstOverflowingTag) return base::Err(fault(WireError::Kind::VarintOverflow));
    WireField field;
    field.number = static_cast<std::uint32_t>(*tag >> kWireTypeBits);
    const auto wire_type = static_cast<std::uint8_t>(*tag & kWireTypeMask);
    // Measured after the tag and before any value byte; only the fixed-width cases use it.
    const std::size_t remaining = bytes.size() - position;
    switch (wire_type) {
      case kVarintType: {
        auto value = read_varint(bytes, position);
        if (!value) return base::Err(value.error());
        field.value = Varint{*value};
        break;
      }
      case kFixed64Type:
        if (remaining < 8) return base::Err(fault(WireError::Kind::Truncated));
        field.value = Fixed64{copy_fixed<8>(bytes, position)};
        position += 8;
        break;
      case kLengthDelimitedType: {
        auto length = read_varint(bytes, position);
        if (!length) return base::Err(length.error());
        // Compared against what is left, so a huge length cannot wrap.
        if (*length > bytes.size() - position) return base::Err(fault(WireError::Kind::Truncated));
        const auto size = static_cast<std::size_t>(*length);
        field.value = Bytes{bytes.substr(position, size)};
        position += size;
        break;
      }
      case kFixed32Type:
        if (remaining < 4) return base::Err(fault(WireError::Kind::Truncated));
        field.value = Fixed32{copy_fixed<4>(bytes, position)};
        position += 4;
        break;
      // The type is kept so the error text can name it, e.g. "unsupported wire type 3" for a
      // group.
      default: return base::Err(WireError{WireError::Kind::UnsupportedWireType, wire_type});
    }
    fields.push_back(field);
  }
  return fields;
}

}  // namespace orvane::profiles::profile_import::wire
