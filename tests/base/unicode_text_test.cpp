// Unicode helpers: lower-casing, lossy UTF-8 decoding and the replacement
// of control characters in text read from files.
#include "base/unicode_text.h"

#include <gtest/gtest.h>

#include <string>

namespace orvane::cli {
namespace {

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

TEST(DecodeUtf8Lossy, OneReplacementPerMaximalIllFormedPart) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"ASCII and NUL", std::string("ab\0c", 4), std::string("ab\0c", 4)},
      {"well-formed two to four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAF",
       "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAF"},
      {"lone continuation byte", "a\x80z", "a" + kFffd + "z"},
      {"byte that starts nothing", "\xC0\xFF", kFffd + kFffd},
      {"truncated three-byte sequence is one part", "\xE2\x82z", kFffd + "z"},
      {"truncated at the end", "a\xF0\x9F\x8E", "a" + kFffd},
      {"surrogate: lead then two lone continuations", "\xED\xA0\x80", kFffd + kFffd + kFffd},
      {"overlong: lead then a lone continuation", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
  };
  for (const auto& c : cases) EXPECT_EQ(decode_utf8_lossy(c.bytes), c.text) << c.name;
}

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
