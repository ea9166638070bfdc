// Unicode helpers: lower-casing, lossy UTF-8 decoding and the replacement
// of control characters in text read from files.
#include "base/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::cli {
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

const std::string kFffd = "\xEF\xBF\xBD";

TEST(ReplaceControlCharacters, C0DelAndC1BecomeReplacementCharacters) {
  EXPECT_EQ(replace_control_characters("Hornady 175gr"), "Hornady 175gr");
  EXPECT_EQ(replace_control_characters("\x1B[2Jx\ty\x7F"), kFffd + "[2Jx" + kFffd + "y" + kFffd);
  EXPECT_EQ(replace_control_characters("a\xC2\x9B"
                                       "b\xC2\xA0"),
            "a" + kFffd + "b\xC2\xA0");
  EXPECT_EQ(replace_control_characters(std::string("\0\xFF", 2)), kFffd + kFffd);
}

}  // namespace
}  // namespace orvane::cli
