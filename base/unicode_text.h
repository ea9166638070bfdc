// Small Unicode text helpers for names read from files and the command line:
// trimming Unicode white space, upper-casing, and splitting UTF-8 text into
// code points. Invalid UTF-8 bytes are carried through as single units,
// except where a function says it replaces them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::base {

// Whether a code point has the Unicode White_Space property.
bool is_unicode_white_space(std::uint32_t code_point);

// The text without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// Full Unicode upper-case form of a text (base/upper_case_table.h): a
// character may become several ("ß" becomes "SS", "ﬆ" becomes "ST"); no
// mapping of one language or position applies; other characters stay.
std::string to_upper(std::string_view text);

// Lower-case form of a text over the ASCII, Latin-1, Latin Extended-A, Greek
// and Cyrillic letters (İ becomes i followed by a combining dot above; Σ is
// always σ, never the final ς); other characters stay.
std::string to_lower(std::string_view text);

// A-Z folded onto a-z; every other byte unchanged.
std::string ascii_lowercase(std::string_view text);

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD, one
// replacement character per maximal ill-formed part ("js\xffon" shows as
// "js�on"); valid text comes back unchanged.
std::string to_utf8_lossy(std::string_view text);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, std::uint32_t code_point);

// The code points of a UTF-8 text (a byte that starts no valid sequence
// counts as one unit of its own value).
std::vector<std::uint32_t> code_points(std::string_view text);

}  // namespace orvane::base
