/*
 * Builds protocol-buffer wire bytes by hand for .a7p test files. Tag and varint encoding underlie
 * every field writer. The field writers nest into coefficient rows and whole Profile messages. The
 * envelope puts the payload's MD5 in hex before the payload, and each sample profile appends its
 * BC type and rows to the shared base.
 */
#include "support/a7p_writer.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace orvane::testing::a7p {
namespace {

// A tag is the field number shifted left three bits, ORed with the wire type. For example, field
// 27 with wire type 2 gives 218, written as the varint bytes 0xDA 0x01.
std::string tag(std::uint32_t number, unsigned wire_type) {
  return varint((static_cast<std::uint64_t>(number) << 3) | wire_type);
}

// Writes the low `bytes` bytes of value, least significant first, as fixed32 and fixed64 fields
// require.
std::string little_endian(std::uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

}  // namespace

// Seven bits go in each byte, low group first, with the high bit set on every byte but the last.
// For example, 300 gives 0xAC 0x02, and the do-while still writes one 0x00 byte for zero.
std::string varint(std::uint64_t value) {
  std::string out;
  do {
    std::uint8_t byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    out.push_back(static_cast<char>(byte));
  } while (value != 0);
  return out;
}

std::string varint_field(std::uint32_t number, std::int64_t value) {
  return tag(number, 0) + varint(static_cast<std::uint64_t>(value));
}

std::string bytes_field(std::uint32_t number, std::string_view bytes) {
  // A length-delimited field is the byte count as a varint, then the bytes unchanged.
  return tag(number, 2) + varint(bytes.size()) + std::string(bytes);
}

std::string fixed32_field(std::uint32_t number, std::uint32_t value) { return tag(number, 5) + little_endian(value, 4); }

std::string fixed64_field(std::uint32_t number, std::uint64_t value) { return tag(number, 1) + little_endian(value, 8); }

std::string coef_row(std::int32_t bc_or_cd, std::int32_t velocity_or_mach) {
  return bytes_field(27, varint_field(1, bc_or_cd) + varint_field(2, velocity_or_mach));
}

// For MD5, EVP_Digest sets length to 16. Each byte becomes two lower-case hex digits, high nibble
// first, giving 32 characters. A failed digest throws instead of returning a partial string.
std::string md5_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5 is not available");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(kHex[digest[i] >> 4]);
    out.push_back(kHex[digest[i] & 0xF]);
  }
  return out;
}

std::string payload_of(std::string_view profile_message) { return bytes_field(1, profile_message); }

std::string file_of_payload(std::string_view payload) { return md5_hex(payload) + std::string(payload); }

std::string file_of_profile(std::string_view profile_message) { return file_of_payload(payload_of(profile_message)); }

std::string base_profile(std::string_view name) {
  return bytes_field(1, name) + bytes_field(2, "Federal Gold Medal Match") + bytes_field(3, "SMK 168 HPBT") +
         varint_field(9, 90) + varint_field(10, 1000) + varint_field(11, 8000) + varint_field(12, 15) +
         varint_field(13, 1500) + varint_field(15, 20) + varint_field(16, 10132) + varint_field(17, 40) +
         varint_field(19, 25) + varint_field(20, 308) + varint_field(21, 1680) + varint_field(22, 1215) +
         varint_field(23, 0) + bytes_field(26, varint(10000) + varint(20000) + varint(30000)) +
         bytes_field(28, ".308 Win");
}

std::string g1_profile() { return base_profile() + varint_field(24, 0) + coef_row(4500, 8000) + coef_row(4700, 6000); }

std::string g7_profile() {
  return base_profile() + varint_field(24, 1) + coef_row(2360, 6000) + coef_row(2430, 8000) + coef_row(2400, 7000);
}

std::string custom_profile() {
  return base_profile() + varint_field(24, 2) + coef_row(3000, 20000) + coef_row(4000, 10000) +
         coef_row(2000, 5000);
}

}  // namespace orvane::testing::a7p
