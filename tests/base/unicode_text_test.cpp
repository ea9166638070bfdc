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

}  // namespace
}  // namespace orvane::cli
