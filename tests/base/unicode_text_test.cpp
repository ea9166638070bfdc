#include "base/unicode_text.h"

#include <gtest/gtest.h>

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

// Text from outside the program made printable.
TEST(PrintableText, ReplacesControlsAndBrokenBytes) {
  const std::string replacement = "\xEF\xBF\xBD";
  EXPECT_EQ(printable_text("caf\xC3\xA9 \xE2\x9C\x93"), "caf\xC3\xA9 \xE2\x9C\x93");
  EXPECT_EQ(printable_text("a\nb\tc\x1b[31m"), "a" + replacement + "b" + replacement + "c" + replacement + "[31m");
  EXPECT_EQ(printable_text("del\x7f c1\xC2\x9B"), "del" + replacement + " c1" + replacement);
  EXPECT_EQ(printable_text("bad\xFF\xC3"), "bad" + replacement + replacement);
  EXPECT_EQ(printable_text(std::string("nul\0", 4)), "nul" + replacement);
}

TEST(PrintableText, CutsAtACharacterBoundary) {
  EXPECT_EQ(printable_text("abcdef", 6), "abcdef");
  EXPECT_EQ(printable_text("abcdefg", 6), "abcdef\xE2\x80\xA6");
  // "é" is two bytes: it does not fit after five letters in six bytes.
  EXPECT_EQ(printable_text("abcde\xC3\xA9", 6), "abcde\xE2\x80\xA6");
}

}  // namespace
}  // namespace orvane::cli
