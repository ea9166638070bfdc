// The protocol-buffer wire reader: varint limits, wire types, bounds and the
// all-or-nothing result.
#include "profiles/a7p/wire.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::profiles::profile_import::wire {
namespace {

// Builds a byte string from small integers, one char per value. Values 0x80 to 0xFF come through
// as those byte values, and zero bytes are kept.
std::string bytes(std::initializer_list<unsigned> values) {
  std::string out;
  for (unsigned v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Each case runs read_varint from position 0. For example 0xAC 0x02 gives 0x2C + (0x02 << 7) = 44
// + 256 = 300 and stops at 2, leaving 0x99 unread. The tenth byte can add only bit 63, so 0x01 and
// 0x7F both end at UINT64_MAX. Ten bytes that all have the continuation bit are Truncated when
// input ends there, and VarintOverflow only once an eleventh byte exists.
TEST(WireReader, Varints) {
  const struct {
    const char* name;
    std::string input;
    std::optional<std::uint64_t> value;  // nothing: an error
    // Checked only when value is empty, and end only when it is set; error defaults to Truncated.
    WireError::Kind error = WireError::Kind::Truncated;
    std::size_t end = 0;  // position after a value
  } cases[] = {
      {"one byte", bytes({0x05}), 5, {}, 1},
      {"two bytes, followed by more input", bytes({0xAC, 0x02, 0x99}), 300, {}, 2},
      {"ten bytes give 2^64 - 1", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
       UINT64_MAX, {}, 10},
      {"bits 1 to 6 of the tenth byte are dropped",
       bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), UINT64_MAX, {}, 10},
      {"tenth byte without bit 0", bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x7E}), 0, {}, 10},
      {"empty input", "", std::nullopt, WireError::Kind::Truncated},
      {"ends while continuing", bytes({0x80, 0x80}), std::nullopt, WireError::Kind::Truncated},
      {"ten continuing bytes at the end", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
       std::nullopt, WireError::Kind::Truncated},
      {"ten continuing bytes and one more",
       bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), std::nullopt,
       WireError::Kind::VarintOverflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t position = 0;
    auto value = read_varint(c.input, position);
    // ASSERT rather than EXPECT, so a case that fails here never dereferences a failed result or
    // reads error() from a success.
    ASSERT_EQ(value.ok(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*value, *c.value);
      EXPECT_EQ(position, c.end);
    } else {
      EXPECT_EQ(value.error().kind, c.error);
    }
  }
}

// Each tag byte is number << 3 | wire type: 0x08 is field 1 varint, 0x11 field 2 fixed64, 0x1A
// field 3 length-delimited, 0x25 field 4 fixed32 and 0x2A field 5 empty bytes; 0x96 0x01 is 0x16 +
// 128 = 150. Field number 0 is accepted, and a repeated number is kept as a separate entry in
// input order.
TEST(WireReader, FieldsOfEveryWireTypeInFileOrder) {
  const std::string input = bytes({0x08, 0x96, 0x01,                                // 1: varint 150
                                   0x11, 1, 2, 3, 4, 5, 6, 7, 8,                    // 2: fixed64
                                   0x1A, 0x03, 'a', 'b', 'c',                       // 3: bytes "abc"
                                   0x25, 9, 8, 7, 6,                                // 4: fixed32
                                   0x00, 0x07,                                      // 0: varint 7
                                   0x08, 0x01,                                      // 1 again
                                   0x2A, 0x00});                                    // 5: empty bytes
  auto fields = parse_message(input);
  ASSERT_TRUE(fields.ok()) << fields.error().text();
  ASSERT_EQ(fields->size(), 7u);
  const std::vector<std::uint32_t> numbers = {1, 2, 3, 4, 0, 1, 5};
  for (std::size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ((*fields)[i].number, numbers[i]);
  EXPECT_EQ(std::get<Varint>((*fields)[0].value).value, 150u);
  // Fixed-width values keep their bytes in wire order and are not turned into integers.
  EXPECT_EQ(std::get<Fixed64>((*fields)[1].value).bytes, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
  const std::string_view view = std::get<Bytes>((*fields)[2].value).view;
  EXPECT_EQ(view, "abc");
  // Offset 14 = 3 bytes of field 1 + 9 of field 2 + tag + length. A Bytes value points into the
  // input, so the input must outlive the parsed fields.
  EXPECT_EQ(view.data(), input.data() + 14) << "a view into the input, not a copy";
  EXPECT_EQ(std::get<Fixed32>((*fields)[3].value).bytes, (std::array<std::uint8_t, 4>{9, 8, 7, 6}));
  EXPECT_EQ(std::get<Varint>((*fields)[4].value).value, 7u);
  EXPECT_EQ(std::get<Varint>((*fields)[5].value).value, 1u);
  EXPECT_TRUE(std::get<Bytes>((*fields)[6].value).view.empty());

  // Empty input is a valid message with no fields, not a truncation.
  auto empty = parse_message("");
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

// A cut-off or unsupported field anywhere fails the whole parse, even after good fields, and no
// partial list comes back. Group types 3 and 4 and the unused types 6 and 7 are refused. A length
// varint near 2^64 still reports truncation, not a wrapped position. A tag whose field number
// needs more than 32 bits (2^35 >> 3 = 2^32) is reported with the same text as a varint overflow.
TEST(WireReader, MalformedMessagesFailWhole) {
  const struct {
    const char* name;
    std::string input;
    std::string text;
  } cases[] = {
      {"value missing", bytes({0x08}), "input truncated mid-field"},
      {"good field, then a cut-off one", bytes({0x08, 0x01, 0x10}), "input truncated mid-field"},
      {"group start", bytes({0x0B}), "unsupported wire type 3"},
      {"group end", bytes({0x0C}), "unsupported wire type 4"},
      {"wire type 6", bytes({0x0E}), "unsupported wire type 6"},
      {"wire type 7", bytes({0x0F}), "unsupported wire type 7"},
      {"length one past the end", bytes({0x0A, 0x03, 'a', 'b'}), "input truncated mid-field"},
      {"length near 2^64", bytes({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 'a'}),
       "input truncated mid-field"},
      {"fixed64 short by one", bytes({0x09, 1, 2, 3, 4, 5, 6, 7}), "input truncated mid-field"},
      {"fixed32 short by one", bytes({0x0D, 1, 2, 3}), "input truncated mid-field"},
      {"tag of 2^35", bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00}), "varint exceeds 64 bits"},
      {"overlong tag", bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}),
       "varint exceeds 64 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto fields = parse_message(c.input);
    ASSERT_FALSE(fields.ok());
    EXPECT_EQ(fields.error().text(), c.text);
  }
  // The largest field number that fits in 32 bits is read.
  auto widest = parse_message(bytes({0xF8, 0xFF, 0xFF, 0xFF, 0x7F, 0x00}));
  // The tag 0xF8 0xFF 0xFF 0xFF 0x7F decodes to 2^35 - 8. Shifting out the 3 wire-type bits leaves
  // 2^32 - 1 with wire type 0, and the trailing 0x00 is its varint value.
  ASSERT_TRUE(widest.ok());
  EXPECT_EQ((*widest)[0].number, UINT32_MAX);
}

}  // namespace
}  // namespace orvane::profiles::profile_import::wire
