// MD5 (RFC 1321) of a byte range, the checksum of the .a7p envelope, written
// as 32 lower-case hexadecimal digits in digest order. Computed by OpenSSL's
// libcrypto; gives nothing only when libcrypto cannot provide MD5 (a
// configuration that disables its default provider).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::profiles::profile_import::md5 {

inline constexpr std::size_t kHexDigestLength = 32;

std::optional<std::string> md5_hex(std::string_view bytes);

}  // namespace orvane::profiles::profile_import::md5
