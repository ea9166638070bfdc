// The .a7p profile file: a 32-digit hexadecimal MD5 of the payload, then the
// payload, one protocol-buffer message whose field 1 holds the Profile
// message (29 known fields; range-card distances, BC or drag rows).
//
// parse_a7p reads a whole file held in memory and gives the decoded profile
// with its scale factors applied, the checksum status and the fields it did
// not know. The checksum prefix is compared in lower case; a mismatch does
// not fail the parse, it is recorded in the envelope for the caller to judge.
// Only what cannot be read fails, in this order: fewer than 32 bytes, a
// prefix that is not ASCII hex, a payload that is not a protocol-buffer
// message, a payload without a length-delimited field 1, then a fault in the
// Profile message, a CoefRow message or a packed distance run. No partial
// document is returned.
//
// Decoding rules: a later occurrence of a field replaces an earlier one; a
// text field of the wrong wire type reads empty and an integer field of the
// wrong wire type reads 0; integers are the low 32 bits of the varint taken
// as a signed number (so ten-byte negative varints read correctly); text is
// UTF-8 with each invalid sequence replaced by U+FFFD. The zero distance is
// the distance at c_zero_distance_idx (default 0), when that index exists.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "profiles/a7p/wire.h"

namespace orvane::profiles::profile_import::a7p {

inline constexpr std::size_t kChecksumPrefixLength = 32;
// The largest file the import reads. A real .a7p is a few KiB, and decoding
// multiplies the size (every two bytes can become a field, every unknown
// field a report line), so anything beyond this is refused unread.
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// The scale factors of the stored integers.
inline constexpr double kTwistScale = 100.0;               // r_twist, in/turn
inline constexpr double kMuzzleVelocityScale = 10.0;       // m/s
inline constexpr double kTemperatureCoefficientScale = 1000.0;  // % per 15 °C
inline constexpr double kAirPressureScale = 10.0;          // hPa
inline constexpr double kBulletDiameterScale = 1000.0;     // inches
inline constexpr double kBulletWeightScale = 10.0;         // grains
inline constexpr double kBulletLengthScale = 1000.0;       // inches
inline constexpr double kDistanceScale = 100.0;            // metres

// The drag reference of the BC rows; Unknown keeps the raw value.
struct A7pBcType {
  enum class Kind { G1, G7, Custom, Unknown };
  Kind kind = Kind::G1;
  std::int32_t raw = 0;
  friend bool operator==(const A7pBcType&, const A7pBcType&) = default;
};

// One row of the BC table, raw: with G1 or G7 the BC × 10000 and the
// velocity in m/s × 10; with Custom the Cd × 10000 and the Mach × 10000.
struct CoefRow {
  std::int32_t bc_or_cd = 0;
  std::int32_t velocity_or_mach = 0;
  friend bool operator==(const CoefRow&, const CoefRow&) = default;
};

struct A7pProfile {
  std::string profile_name;
  std::string cartridge_name;
  std::string bullet_name;
  std::string short_name_top;
  std::string short_name_bot;
  std::string user_note;
  std::int32_t zero_x = 0;  // scope click offsets, as stored
  std::int32_t zero_y = 0;
  double sc_height = 0.0;          // sight height, mm
  double r_twist = 0.0;            // inches per turn
  double c_muzzle_velocity = 0.0;  // m/s
  double c_zero_temperature = 0.0;  // ambient °C when the zero was set
  double c_t_coeff = 0.0;           // % of muzzle velocity per 15 °C of powder temperature
  double c_zero_air_temperature = 0.0;  // °C
  double c_zero_air_pressure = 0.0;     // hPa
  double c_zero_air_humidity = 0.0;     // percent
  std::int32_t c_zero_w_pitch = 0;      // as stored
  double c_zero_p_temperature = 0.0;    // powder °C at zeroing
  double b_diameter = 0.0;  // inches
  double b_weight = 0.0;    // grains
  double b_length = 0.0;    // inches
  bool twist_right = true;
  A7pBcType bc_type;
  std::size_t switch_count = 0;
  std::vector<double> distances;  // metres, range-card entries
  std::vector<CoefRow> coef_rows;
  std::string caliber;
  std::string device_uuid;
  std::optional<double> zero_distance;  // metres
};

// The payload's checksum agrees with the prefix, or it does not.
struct Verified {};
struct Mismatch {
  std::string file_says;  // the prefix, lower case
  std::string computed;   // MD5 of the payload, 32 lower-case hex digits
};
using EnvelopeStatus = std::variant<Verified, Mismatch>;

// A field the parser does not know: the message it was in ("Payload",
// "Profile" or "CoefRow") and its number.
struct UnknownField {
  std::string_view message;
  std::uint32_t number = 0;
  friend bool operator==(const UnknownField&, const UnknownField&) = default;
};

struct A7pDocument {
  A7pProfile profile;
  EnvelopeStatus envelope;
  std::vector<UnknownField> unknown_fields;  // Payload's, then the walk's order
};

struct A7pError {
  enum class Kind { TooShort, NotHex, NoProfile, Malformed };
  Kind kind = Kind::Malformed;
  std::string wire_text;  // for Malformed: the wire reader's text

  // "file too short to be a .a7p (needs 32-byte checksum prefix)",
  // "checksum prefix is not ASCII hex — not a .a7p file",
  // "payload contains no profile message",
  // "malformed protobuf payload: {wire text}".
  std::string text() const;
  static A7pError from(const wire::WireError& error);
};

// Decodes a whole .a7p file. No side effects.
base::Result<A7pDocument, A7pError> parse_a7p(std::string_view bytes);

}  // namespace orvane::profiles::profile_import::a7p
