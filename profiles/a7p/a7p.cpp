/*
 * Decodes a .a7p file held in memory. parse_a7p checks the 32-character hex prefix against the MD5
 * of the rest, splits the payload with the wire reader and hands the last length-delimited field 1
 * to read_profile. read_profile walks the Profile fields once and dispatches each by number
 * through kProfileFields to a text, integer, scaled or special rule. It descends into
 * read_coef_row for BC rows, then gathers distances in a second pass over the same fields. Unknown
 * fields from all three message levels go into one list in the order they are met, and any wire
 * fault discards the partial document.
 */
#include "profiles/a7p/a7p.h"

#include <array>

#include "base/unicode_text.h"
#include "profiles/a7p/md5.h"

namespace orvane::profiles::profile_import::a7p {
namespace {

using wire::Bytes;
using wire::Varint;
using wire::WireField;

constexpr std::uint32_t kPayloadProfileField = 1;
constexpr std::uint32_t kCoefRowBcOrCdField = 1;
constexpr std::uint32_t kCoefRowVelocityOrMachField = 2;
constexpr std::uint32_t kDistancesField = 26;

// UnknownField keeps a string_view of these, and they are constants with static storage, so the
// views in a returned document stay valid after the parse.
constexpr std::string_view kPayloadMessage = "Payload";
constexpr std::string_view kProfileMessage = "Profile";
constexpr std::string_view kCoefRowMessage = "CoefRow";

// Shown as the payload's digest when libcrypto cannot compute MD5: the file
// is then not verified, and says why.
constexpr std::string_view kDigestUnavailable = "(MD5 unavailable)";

// How a field of the Profile message is decoded.
using TextRule = std::string A7pProfile::*;
using IntegerRule = std::int32_t A7pProfile::*;
// The stored integer is divided by scale; e.g. field 11 holding 8255 with kMuzzleVelocityScale 10
// gives 825.5 m/s.
struct ScaledRule {
  double A7pProfile::*member;
  double scale;  // 1 for an integer kept as a float
};
// Fields that need more than one member assignment: an index resolved after the walk, a flag, an
// enum, a count, or nested and repeated data.
enum class SpecialRule { ZeroDistanceIndex, TwistDirection, BcType, Switches, Distances, CoefRows };
using FieldRule = std::variant<std::monostate, TextRule, IntegerRule, ScaledRule, SpecialRule>;

// The Profile message, by field number (0 and anything past 29 are unknown).
const std::array<FieldRule, 30> kProfileFields = {
    std::monostate{},
    &A7pProfile::profile_name,                                          // 1
    &A7pProfile::cartridge_name,                                        // 2
    &A7pProfile::bullet_name,                                           // 3
    &A7pProfile::short_name_top,                                        // 4
    &A7pProfile::short_name_bot,                                        // 5
    &A7pProfile::user_note,                                             // 6
    &A7pProfile::zero_x,                                                // 7
    &A7pProfile::zero_y,                                                // 8
    ScaledRule{&A7pProfile::sc_height, 1.0},                            // 9
    ScaledRule{&A7pProfile::r_twist, kTwistScale},                      // 10
    ScaledRule{&A7pProfile::c_muzzle_velocity, kMuzzleVelocityScale},   // 11
    ScaledRule{&A7pProfile::c_zero_temperature, 1.0},                   // 12
    ScaledRule{&A7pProfile::c_t_coeff, kTemperatureCoefficientScale},   // 13
    SpecialRule::ZeroDistanceIndex,                                     // 14
    ScaledRule{&A7pProfile::c_zero_air_temperature, 1.0},               // 15
    ScaledRule{&A7pProfile::c_zero_air_pressure, kAirPressureScale},    // 16
    ScaledRule{&A7pProfile::c_zero_air_humidity, 1.0},                  // 17
    &A7pProfile::c_zero_w_pitch,                                        // 18
    ScaledRule{&A7pProfile::c_zero_p_temperature, 1.0},                 // 19
    ScaledRule{&A7pProfile::b_diameter, kBulletDiameterScale},          // 20
    ScaledRule{&A7pProfile::b_weight, kBulletWeightScale},              // 21
    ScaledRule{&A7pProfile::b_length, kBulletLengthScale},              // 22
    SpecialRule::TwistDirection,                                        // 23
    SpecialRule::BcType,                                                // 24
    SpecialRule::Switches,                                              // 25
    SpecialRule::Distances,                                             // 26
    SpecialRule::CoefRows,                                              // 27
    &A7pProfile::caliber,                                               // 28
    &A7pProfile::device_uuid,                                           // 29
};

// The low 32 bits of a varint as a signed number.
std::int32_t low_32_signed(std::uint64_t value) {
  // Narrowing to 32 bits first is what makes a negative int32 round-trip: -1 written as a ten-byte
  // varint is 0xFFFFFFFFFFFFFFFF, whose low 32 bits read back as -1 rather than a huge positive
  // number.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// An integer field: its value for a varint, 0 for any other wire type.
std::int32_t integer_of(const WireField& field) {
  // Fixed32, fixed64 and length-delimited values all read 0 here, so a field sent with the wrong
  // wire type decodes without failing the parse.
  const auto* varint = std::get_if<Varint>(&field.value);
  return varint ? low_32_signed(varint->value) : 0;
}

// A text field: UTF-8 of a length-delimited value, empty for any other.
std::string text_of(const WireField& field) {
  const auto* bytes = std::get_if<Bytes>(&field.value);
  // Invalid UTF-8 is replaced rather than rejected, so a damaged name or note never fails the
  // parse.
  return bytes ? base::to_utf8_lossy(bytes->view) : std::string();
}

bool is_ascii_hex_digit(char c) {
  // Both cases are accepted because check_envelope lowercases the prefix before comparing it with
  // the lower-case digest.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// When MD5 cannot be computed, the placeholder never equals a 32-digit hex prefix, so the status
// becomes Mismatch with the placeholder as the computed value instead of an error.
EnvelopeStatus check_envelope(std::string_view prefix, std::string_view payload) {
  std::string file_says(prefix);
  file_says = base::ascii_lowercase(file_says);
  std::string computed = md5::md5_hex(payload).value_or(std::string(kDigestUnavailable));
  if (file_says == computed) return Verified{};
  return Mismatch{std::move(file_says), std::move(computed)};
}

A7pBcType bc_type_of(const WireField& field) {
  // A non-varint field gives the default, G1 with raw 0. Varint 2 gives Custom, and 5 gives
  // Unknown with raw 5 kept for the caller.
  if (!std::holds_alternative<Varint>(field.value)) return {};
  const std::int32_t raw = integer_of(field);
  switch (raw) {
    case 0: return {A7pBcType::Kind::G1, raw};
    case 1: return {A7pBcType::Kind::G7, raw};
    case 2: return {A7pBcType::Kind::Custom, raw};
    default: return {A7pBcType::Kind::Unknown, raw};
  }
}

// Any field other than varint 1 or 2 is recorded as unknown under CoefRow in the caller's shared
// list, including those numbers with another wire type. A repeated field keeps its last value.
base::Result<CoefRow, A7pError> read_coef_row(std::string_view bytes, std::vector<UnknownField>& unknown) {
  auto fields = wire::parse_message(bytes);
  if (!fields) return base::Err(A7pError::from(fields.error()));
  CoefRow row;
  for (const WireField& field : *fields) {
    const bool is_varint = std::holds_alternative<Varint>(field.value);
    if (is_varint && field.number == kCoefRowBcOrCdField) {
      row.bc_or_cd = integer_of(field);
    } else if (is_varint && field.number == kCoefRowVelocityOrMachField) {
      row.velocity_or_mach = integer_of(field);
    } else {
      unknown.push_back({kCoefRowMessage, field.number});
    }
  }
  return row;
}

// Every field 26 in file order: a plain varint is one distance, a
// length-delimited one a packed run of varints; fixed widths are ignored.
base::Result<std::vector<double>, A7pError> read_distances(const std::vector<WireField>& fields) {
  std::vector<double> distances;
  for (const WireField& field : fields) {
    if (field.number != kDistancesField) continue;
    if (const auto* varint = std::get_if<Varint>(&field.value)) {
      // E.g. a stored 10000 becomes 100.0 metres.
      distances.push_back(low_32_signed(varint->value) / kDistanceScale);
    } else if (const auto* packed = std::get_if<Bytes>(&field.value)) {
      std::size_t position = 0;
      // The run must end on a varint boundary: read_varint sees only the run's bytes, so a varint
      // cut off at its end fails as Truncated.
      while (position < packed->view.size()) {
        auto value = wire::read_varint(packed->view, position);
        if (!value) return base::Err(A7pError::from(value.error()));
        distances.push_back(low_32_signed(*value) / kDistanceScale);
      }
    }
  }
  return distances;
}

// Decodes the Profile message into `profile`, collecting unknown fields.
base::Result<void, A7pError> read_profile(std::string_view bytes, A7pProfile& profile,
                                    std::vector<UnknownField>& unknown) {
  auto fields = wire::parse_message(bytes);
  if (!fields) return base::Err(A7pError::from(fields.error()));
  // Starts at 0, so without field 14 the zero distance is the first range-card entry, if there is
  // one.
  std::int32_t zero_distance_index = 0;
  for (const WireField& field : *fields) {
    // Number 0 and numbers 30 and above get the monostate rule and land in the unknown list.
    const FieldRule rule = field.number < kProfileFields.size() ? kProfileFields[field.number] : FieldRule{};
    if (std::holds_alternative<std::monostate>(rule)) {
      unknown.push_back({kProfileMessage, field.number});
    } else if (const auto* text = std::get_if<TextRule>(&rule)) {
      profile.*(*text) = text_of(field);
    } else if (const auto* integer = std::get_if<IntegerRule>(&rule)) {
      profile.*(*integer) = integer_of(field);
    } else if (const auto* scaled = std::get_if<ScaledRule>(&rule)) {
      profile.*(scaled->member) = integer_of(field) / scaled->scale;
    } else {
      switch (std::get<SpecialRule>(rule)) {
        case SpecialRule::ZeroDistanceIndex: zero_distance_index = integer_of(field); break;
        // Stored 0 means right-hand twist and any other value, e.g. 1, means left; without field
        // 23 the default true stays.
        case SpecialRule::TwistDirection: profile.twist_right = integer_of(field) == 0; break;
        case SpecialRule::BcType: profile.bc_type = bc_type_of(field); break;
        // Only the number of occurrences is kept; their contents are not decoded.
        case SpecialRule::Switches: ++profile.switch_count; break;
        case SpecialRule::Distances: break;  // collected after the walk
        case SpecialRule::CoefRows:
          // A CoefRows field that is not length-delimited is dropped, neither decoded nor reported
          // as unknown.
          if (const auto* row_bytes = std::get_if<Bytes>(&field.value)) {
            auto row = read_coef_row(row_bytes->view, unknown);
            if (!row) return base::Err(row.error());
            profile.coef_rows.push_back(*row);
          }
          break;
      }
    }
  }
  // A second pass lets every field 26 accumulate into one list, where other fields replace earlier
  // occurrences.
  auto distances = read_distances(*fields);
  if (!distances) return base::Err(distances.error());
  profile.distances = std::move(*distances);
  // A negative or out-of-range index leaves zero_distance empty. E.g. with distances {100, 200},
  // index 1 gives 200 and index 2 gives nothing.
  if (zero_distance_index >= 0 && static_cast<std::size_t>(zero_distance_index) < profile.distances.size()) {
    profile.zero_distance = profile.distances[static_cast<std::size_t>(zero_distance_index)];
  }
  return {};
}

}  // namespace

std::string A7pError::text() const {
  switch (kind) {
    case Kind::TooShort: return "file too short to be a .a7p (needs 32-byte checksum prefix)";
    case Kind::NotHex: return "checksum prefix is not ASCII hex — not a .a7p file";
    case Kind::NoProfile: return "payload contains no profile message";
    case Kind::Malformed: return "malformed protobuf payload: " + wire_text;
  }
  // Reached only if kind holds a value outside the four enumerators.
  return {};
}

// Every wire fault becomes Malformed, keeping the wire reader's text for the message.
A7pError A7pError::from(const wire::WireError& error) { return A7pError{Kind::Malformed, error.text()}; }

base::Result<A7pDocument, A7pError> parse_a7p(std::string_view bytes) {
  // The checks run in the order the header lists, so a short file is TooShort even if its bytes
  // are not hex.
  if (bytes.size() < kChecksumPrefixLength) return base::Err(A7pError{A7pError::Kind::TooShort, {}});
  const std::string_view prefix = bytes.substr(0, kChecksumPrefixLength);
  for (char c : prefix) {
    if (!is_ascii_hex_digit(c)) return base::Err(A7pError{A7pError::Kind::NotHex, {}});
  }
  const std::string_view payload = bytes.substr(kChecksumPrefixLength);
  A7pDocument document;
  // The envelope is judged before the payload is parsed, but it is lost with the document if the
  // parse fails later.
  document.envelope = check_envelope(prefix, payload);

  auto payload_fields = wire::parse_message(payload);
  if (!payload_fields) return base::Err(A7pError::from(payload_fields.error()));
  std::optional<std::string_view> profile_bytes;
  // Everything but a length-delimited field 1 is reported under Payload, a varint field 1
  // included. An earlier field 1 is replaced silently rather than reported.
  for (const WireField& field : *payload_fields) {
    const auto* bytes_value = std::get_if<Bytes>(&field.value);
    if (field.number == kPayloadProfileField && bytes_value != nullptr) {
      profile_bytes = bytes_value->view;
    } else {
      document.unknown_fields.push_back({kPayloadMessage, field.number});
    }
  }
  if (!profile_bytes) return base::Err(A7pError{A7pError::Kind::NoProfile, {}});

  // The profile's unknown fields are appended after the Payload ones, which gives the order
  // documented on unknown_fields.
  if (auto read = read_profile(*profile_bytes, document.profile, document.unknown_fields); !read) {
    return base::Err(read.error());
  }
  return document;
}

}  // namespace orvane::profiles::profile_import::a7p
