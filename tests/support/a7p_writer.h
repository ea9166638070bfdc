// A small protocol-buffer writer for building .a7p test files: varints,
// fields of each wire type, BC rows, the checksum envelope, and three
// sample profiles (G1 with two rows, G7 with several, CUSTOM). The MD5 of the
// envelope is computed here with libcrypto directly, not with the code under
// test.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::testing::a7p {

std::string varint(std::uint64_t value);
// A varint field; a negative value is written as its 64-bit two's complement
// (ten bytes), as protocol buffers write a negative int32.
std::string varint_field(std::uint32_t number, std::int64_t value);
std::string bytes_field(std::uint32_t number, std::string_view bytes);
std::string fixed32_field(std::uint32_t number, std::uint32_t value);
std::string fixed64_field(std::uint32_t number, std::uint64_t value);
// A coef_rows field (27) holding one row.
std::string coef_row(std::int32_t bc_or_cd, std::int32_t velocity_or_mach);

std::string md5_hex(std::string_view bytes);
// The payload: the Profile message as field 1.
std::string payload_of(std::string_view profile_message);
// A file: the payload's MD5 as 32 lower-case hex digits, then the payload.
std::string file_of_payload(std::string_view payload);
// A file holding this Profile message.
std::string file_of_profile(std::string_view profile_message);

// Every scalar field of a .308 load (velocity 800 m/s, 168 gr, 0.308 in,
// 1.215 in, 10 in right twist, 90 mm sight height, 20 °C, 1013.2 hPa, 40 %,
// distances 100, 200, 300 m with the zero at index 0), without BC type or
// rows; the samples below add those.
std::string base_profile(std::string_view name = ".308 Win/168gr");
// bc_type G1, rows (0.45 @ 800 m/s) and (0.47 @ 600 m/s).
std::string g1_profile();
// bc_type G7, rows in file order (0.236 @ 600), (0.243 @ 800), (0.240 @ 700) m/s.
std::string g7_profile();
// bc_type CUSTOM, Cd/Mach rows given in descending Mach: (0.30, 2.0),
// (0.40, 1.0), (0.20, 0.5).
std::string custom_profile();

}  // namespace orvane::testing::a7p
