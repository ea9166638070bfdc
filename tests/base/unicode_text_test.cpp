// Unicode helpers: upper- and lower-casing, lossy UTF-8 decoding and the replacement
// of control characters in text read from files.
#include "base/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::base {
namespace {

TEST(Utf8Lossy, OneReplacementPerMaximalIllFormedPart) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"", ""},
      {"json", "json"},
      {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80"},  // valid text unchanged
      {"js\xFFon", "js" + r + "on"},
      {"\xC0\xAF", r + r},                    // overlong lead bytes start nothing
      {"\xE2\x82", r},                        // a truncated sequence is one part
      {"tr\xF0\x9F\x98ue", "tr" + r + "ue"},  // truncated before an ASCII letter
      {"\xED\xA0\x80", r + r + r},            // a surrogate is not a start
      {"\xF4\x90\x80\x80", r + r + r + r},    // beyond U+10FFFF
      {"\x80\x80", r + r},                    // stray continuation bytes
  };
  for (const Case& c : cases) EXPECT_EQ(to_utf8_lossy(c.text), c.shown) << c.text;
}

TEST(UnicodeText, FullUpperCase) {
  const struct {
    const char* text;
    const char* upper;
  } cases[] = {
      {"velocity_adj 2", "VELOCITY_ADJ 2"},
      {"TWI\uFB06", "TWIST"},                     // one ligature, two letters
      {"stra\u00DFe", "STRASSE"},                 // ß
      {"\u0390", "\u0399\u0308\u0301"},          // one letter, three code points
      {"\u1F80", "\u1F08\u0399"},                 // Greek with ypogegrammeni
      {"\u01C6\u01C5", "\u01C4\u01C4"},           // the title-case digraph too
      {"\u0561\u0587", "\u0531\u0535\u0552"},     // Armenian, with a ligature
      {"\u10D0\u13F8\u2C30", "\u1C90\u13F0\u2C00"},  // Georgian, Cherokee, Glagolitic
      {"\U00010428\U0001E922", "\U00010400\U0001E900"},  // beyond the first plane
      {"i\u0131\u017F", "IIS"},                   // no Turkish rule: i is I
      {"\u00D7\u4E2D\u2167", "\u00D7\u4E2D\u2167"},   // no letter, or upper already
      {"A\xFF" "b", "A\xFF" "B"},                // a byte that starts no character stays
  };
  for (const auto& c : cases) EXPECT_EQ(to_upper(c.text), c.upper) << c.text;
}

TEST(UnicodeText, LowerCaseOverTheLettersUpperCaseKnows) {
  const struct {
    const char* text;
    const char* lower;
  } cases[] = {
      {"G1,G7 Both", "g1,g7 both"},
      {"ÀÉÎØÞ×", "àéîøþ×"},          // the multiplication sign is no letter
      {"ŸĀĂĹŽ", "ÿāăĺž"},
      {"ΑΣΩΆΈΌΏ", "ασωάέόώ"},
      {"ДЁЯЂ", "дёяђ"},
      {"İ", "i\xCC\x87"},
      {"A\xFF" "B", "a\xFF" "b"},  // a byte that starts no character stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(to_lower(c.text), c.lower);
    EXPECT_EQ(to_lower(to_upper(c.lower)), to_lower(c.lower));
  }
}

}  // namespace
}  // namespace orvane::base
