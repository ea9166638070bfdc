// The full Unicode upper-case mapping, as to_upper (base/unicode_text.h)
// applies it.
//
// Each entry gives a code point whose upper-case form differs from itself,
// and that form: one to three code points, the unused places 0 ("ß" gives
// "SS", "ﬆ" gives "ST", "ΐ" gives three). Mappings that hold only in some
// languages or positions are not in it. The entries are sorted by code
// point. The table is generated at build time from the Unicode Character
// Database files UnicodeData.txt and SpecialCasing.txt (Debian package
// unicode-data) by cmake/generate_upper_case_table.cpp, so it follows the
// Unicode version the machine ships.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace orvane::base {

struct UpperCaseMapping {
  std::uint32_t code_point;
  std::array<std::uint32_t, 3> upper;
};

std::span<const UpperCaseMapping> upper_case_mappings();

}  // namespace orvane::base
