#include "base/std_streams.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace orvane::base {
namespace {

TEST(StdStreams, ErrorIsTiedToOutputAndUnbuffered) {
  EXPECT_EQ(standard_error().tie(), &standard_output());
  EXPECT_TRUE(standard_error().flags() & std::ios_base::unitbuf);
  EXPECT_EQ(standard_output().tie(), nullptr);
}

// What reaches a file through the buffer of the program's streams.
std::string through_terminal_buffer(const std::function<void(std::ostream&)>& write) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&bytes, &size);
  {
    TerminalTextBuffer buffer(file);
    std::ostream stream(&buffer);
    write(stream);
    EXPECT_EQ(buffer.flush_and_first_error(), 0);
  }
  std::fclose(file);
  std::string out(bytes, size);
  std::free(bytes);
  return out;
}

const std::string kFffd = "\xEF\xBF\xBD";

// Whatever way a text is cut into writes, the file receives the same bytes.
TEST(TerminalTextBuffer, ControlAndBidiCharactersBecomeReplacementCharactersHoweverTheTextIsCut) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // Two, three and four byte characters, a no-break space, a tab, a line feed.
  const std::string plain = "caf\xC3\xA9 \xE2\x95\x90\xE2\x95\x97 \xC2\xA0\t\xF0\x9F\x8E\xAF|\n";
  const Case cases[] = {
      {plain, plain},
      {"\x1B[2J\x1B]0;x\x07\r\x7F", kFffd + "[2J" + kFffd + "]0;x" + kFffd + kFffd + kFffd},
      {std::string("a\0b", 3), "a" + kFffd + "b"},
      {"C1 \xC2\x9B" "31m \xC2\x80\xC2\x9F", "C1 " + kFffd + "31m " + kFffd + kFffd},
      {"x\u202Ey\u202A\u2066z\u2069", "x" + kFffd + "y" + kFffd + kFffd + "z" + kFffd},
      {"\u2029\u202F\u2065\u206A\u200F", "\u2029\u202F\u2065\u206A\u200F"},  // neighbours stay
      {"bad \xFF\xE2 and cut \xE2\x80", "bad \xFF\xE2 and cut \xE2\x80"},      // not UTF-8: as it stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(through_terminal_buffer([&](std::ostream& out) { out << c.text; }), c.shown);
    for (std::size_t cut = 1; cut < c.text.size(); ++cut) {
      EXPECT_EQ(through_terminal_buffer([&](std::ostream& out) {
                  out << c.text.substr(0, cut) << std::flush << c.text.substr(cut);
                }),
                c.shown)
          << "cut at " << cut;
    }
    EXPECT_EQ(through_terminal_buffer([&](std::ostream& out) {
                for (const char byte : c.text) out.put(byte);
              }),
              c.shown)
        << "byte by byte";
  }
}

TEST(TerminalTextBuffer, OwnSequencesPassAsTheyStandAndOutsideOnesDoNot) {
  EXPECT_EQ(through_terminal_buffer([](std::ostream& out) {
              out << unfiltered("\x1B[1m\x1B[31m") << "error:" << unfiltered("\x1B[0m") << " '\x1B[31mred'";
            }),
            "\x1B[1m\x1B[31merror:\x1B[0m '" + kFffd + "[31mred'");
  // A character cut short before an own sequence goes out first, as it
  // stands, and nothing after the sequence completes it.
  EXPECT_EQ(through_terminal_buffer([](std::ostream& out) { out << "\xE2\x80" << unfiltered("\x1B[0m") << "\xAE"; }),
            "\xE2\x80\x1B[0m\xAE");
}

}  // namespace
}  // namespace orvane::base
