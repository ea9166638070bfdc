/*
 * Computes an MD5 with one libcrypto EVP_Digest call and writes the 16-byte digest as lower-case
 * hex, high nibble first.
 */
#include "profiles/a7p/md5.h"

#include <openssl/evp.h>

namespace orvane::profiles::profile_import::md5 {

std::optional<std::string> md5_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // A failed digest, or one whose length is not half of kHexDigestLength, yields nullopt, so the
  // caller shows its placeholder instead of a wrong checksum.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_md5(), nullptr) != 1 ||
      digest_length * 2 != kHexDigestLength) {
    return std::nullopt;
  }
  constexpr char kHexDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(kHexDigestLength);
  for (unsigned int i = 0; i < digest_length; ++i) {
    // E.g. byte 0x3A gives '3' then 'a'.
    hex.push_back(kHexDigits[digest[i] >> 4]);
    hex.push_back(kHexDigits[digest[i] & 0x0F]);
  }
  return hex;
}

}  // namespace orvane::profiles::profile_import::md5
