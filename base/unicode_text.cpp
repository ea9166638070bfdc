/*
 * Decodes UTF-8 strictly and walks texts with that decoder. map_code_points drives to_upper, which
 * looks each code point up in the sorted generated table, and to_lower, which uses fixed ranges in
 * lower_of. trim_white_space and code_points keep bytes that start no valid sequence as single
 * units. to_utf8_lossy replaces each maximal ill-formed part with one U+FFFD, sized by
 * ill_formed_length. append_utf8 is the one encoder every output path uses.
 */
#include "base/unicode_text.h"

#include <algorithm>
#include <span>

#include "base/upper_case_table.h"

namespace orvane::base {
namespace {

// Decodes the UTF-8 sequence at `i`; gives its code point and length, or
// length 0 when the bytes there are not a valid sequence.
struct Decoded {
  // Only meaningful when length is not 0.
  std::uint32_t code_point = 0;
  // 1 to 4 for a valid sequence; 0 marks failure.
  std::size_t length = 0;
};

// Requires i < s.size(); callers only call it inside their loop bounds.
Decoded decode_at(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length = 0;
  std::uint32_t cp = 0;
  std::uint32_t min = 0;
  // The lead byte gives the length, its payload bits and the smallest code point that length may
  // encode. For "é", C3 A9 gives cp 0x03, then (0x03 << 6) | 0x29 = 0xE9 with length 2.
  if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  // A sequence cut off by the end of the text is invalid.
  if (i + length > s.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {};
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms (C0 80 decodes to 0, below 0x80), values past U+10FFFF and the UTF-16
  // surrogates.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

// The length of the ill-formed bytes at `i` (where decode_at failed) that
// one replacement character stands for: the longest start of a valid
// sequence there, at least one byte (Unicode's "maximal subpart").
std::size_t ill_formed_length(std::string_view s, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t length = 0;
  unsigned char second_low = 0x80, second_high = 0xBF;
  // C0, C1, F5..FF and lone continuation bytes can start no valid sequence and stand alone.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    // E0 needs A0..BF next (no overlongs), and ED needs 80..9F next (no surrogates).
    if (b0 == 0xE0) second_low = 0xA0;
    if (b0 == 0xED) second_high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    // F0 needs 90..BF next and F4 needs 80..8F, keeping within U+10000..U+10FFFF.
    if (b0 == 0xF0) second_low = 0x90;
    if (b0 == 0xF4) second_high = 0x8F;
  } else {
    return 1;
  }
  if (i + 1 >= s.size() || byte(i + 1) < second_low || byte(i + 1) > second_high) return 1;
  std::size_t taken = 2;
  while (taken < length && i + taken < s.size() && (byte(i + taken) & 0xC0) == 0x80) ++taken;
  return taken;
}

// Appends the full upper-case form of a code point: its mapping in the
// generated table, or the code point itself.
void append_upper(std::string& out, std::uint32_t c) {
  // ASCII is handled without the table search.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c));
    return;
  }
  const std::span<const UpperCaseMapping> table = upper_case_mappings();
  // The binary search relies on the table being sorted by code_point.
  const auto found = std::lower_bound(table.begin(), table.end(), c,
                                      [](const UpperCaseMapping& m, std::uint32_t cp) { return m.code_point < cp; });
  if (found == table.end() || found->code_point != c) {
    append_utf8(out, c);
    return;
  }
  // A zero ends a mapping shorter than three code points.
  for (const std::uint32_t upper : found->upper) {
    if (upper == 0) break;
    append_utf8(out, upper);
  }
}

// The lower-case code point of a letter (one code point in, one out).
std::uint32_t lower_of(std::uint32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c < 0x80) return c;
  // Latin-1 À..Þ, except × (0xD7), which has no case.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c == 0x178) return 0xFF;
  const bool even_upper = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  // In these blocks the capital is the even code point and its small letter follows it.
  if (even_upper) return (c % 2 == 0) ? c + 1 : c;
  const bool odd_upper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  // Here the capital is odd: 0x139 gives 0x13A.
  if (odd_upper) return (c % 2 == 1) ? c + 1 : c;
  // Greek Α..Ρ and Σ..Ϋ. 0x3A2 is unassigned and is skipped.
  if ((c >= 0x391 && c <= 0x3A1) || (c >= 0x3A3 && c <= 0x3AB)) return c + 0x20;
  if (c == 0x386) return 0x3AC;
  // Έ Ή Ί: 0x388 gives 0x3AD.
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 0x3F;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  // Ѐ..Џ sit 0x50 below their small letters: 0x401 gives 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  return c;
}

// The text with every valid code point replaced by what `convert` appends;
// bytes that start no valid sequence are copied as they are.
template <class Convert>
std::string map_code_points(std::string_view text, Convert convert) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    if (d.length == 0) {
      // Invalid bytes pass through unchanged, so conversion never loses input.
      out.push_back(text[i]);
      ++i;
      continue;
    }
    convert(out, d.code_point);
    i += d.length;
  }
  return out;
}

}  // namespace

// The caller must keep cp at most U+10FFFF. 0x20AC encodes as E2 82 AC.
void append_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool is_unicode_white_space(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  // Leading trim stops at the first byte that is not a valid white-space character, invalid bytes
  // included.
  while (begin < text.size()) {
    const Decoded d = decode_at(text, begin);
    if (d.length == 0 || !is_unicode_white_space(d.code_point)) break;
    begin += d.length;
  }
  std::size_t end = begin;
  std::size_t i = begin;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    const std::size_t length = d.length == 0 ? 1 : d.length;
    // end marks the byte just after the last non-white-space unit. When everything after begin is
    // white space, end stays at begin and the result is empty.
    if (d.length == 0 || !is_unicode_white_space(d.code_point)) end = i + length;
    i += length;
  }
  return text.substr(begin, end - begin);
}

std::string to_upper(std::string_view text) { return map_code_points(text, append_upper); }

std::string to_lower(std::string_view text) {
  return map_code_points(text, [](std::string& out, std::uint32_t c) {
    // İ lowers to two code points, which lower_of's one-to-one mapping cannot give.
    if (c == 0x130) {
      out += "i\xCC\x87";  // i and U+0307 COMBINING DOT ABOVE
    } else {
      append_utf8(out, lower_of(c));
    }
  });
}

std::string ascii_lowercase(std::string_view text) {
  std::string out(text);
  // Bytes at or above 0x80 are never touched, so multi-byte sequences stay intact.
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::vector<std::uint32_t> code_points(std::string_view text) {
  std::vector<std::uint32_t> out;
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    if (d.length == 0) {
      out.push_back(static_cast<unsigned char>(text[i]));
      ++i;
    } else {
      out.push_back(d.code_point);
      i += d.length;
    }
  }
  return out;
}

std::string to_utf8_lossy(std::string_view text) {
  constexpr std::uint32_t kReplacementCharacter = 0xFFFD;
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Decoded d = decode_at(text, i);
    if (d.length == 0) {
      append_utf8(out, kReplacementCharacter);
      // "js\xffon": at 0xFF ill_formed_length gives 1, so one U+FFFD is written. E0 80 gives two,
      // because 80 is below E0's A0 minimum.
      i += ill_formed_length(text, i);
    } else {
      // Valid sequences are copied as their original bytes.
      out.append(text.substr(i, d.length));
      i += d.length;
    }
  }
  return out;
}

}  // namespace orvane::base
