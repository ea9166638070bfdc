#include "base/unicode_text.h"

#include <gtest/gtest.h>

namespace orvane::cli {
namespace {

TEST(ToValidUtf8, ReplacesEachIllFormedSequenceOnce) {
  const std::string r = "\xEF\xBF\xBD";
  const struct {
    std::string input;
    std::string output;
  } cases[] = {
      {"", ""},
      {"caf\xC3\xA9 \xF0\x9F\x8E\xAF", "caf\xC3\xA9 \xF0\x9F\x8E\xAF"},
      {"a\xFF" "b", "a" + r + "b"},
      {"\xE2\x82" "c", r + "c"},                       // a cut-off three-byte sequence is one unit
      {"\xF0\x9F\x8E", r},                             // cut off at the end
      {"\xC0\xAF", r + r},                             // overlong: no lead byte can start it
      {"\xED\xA0\x80", r + r + r},                     // a surrogate
      {"\xF4\x90\x80\x80", r + r + r + r},             // beyond U+10FFFF
      {"\x80\x80", r + r},                             // stray continuation bytes
  };
  for (const auto& c : cases) EXPECT_EQ(to_valid_utf8(c.input), c.output);
}

}  // namespace
}  // namespace orvane::cli
