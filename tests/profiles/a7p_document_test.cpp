// The .a7p document parser: the checksum envelope, the four refusals, the
// decoding and scaling of the Profile fields, and the lenient rules for
// repeated, mistyped and unknown fields.
#include "profiles/a7p/a7p.h"

#include <gtest/gtest.h>

#include <string>

#include "profiles/a7p/md5.h"
#include "support/a7p_writer.h"

namespace orvane::profiles::profile_import::a7p {
namespace {

namespace w = orvane::testing::a7p;

// Reports a failed parse as a test failure with its error text, and returns a default document so
// the caller's checks compare against defaults instead of reading an error result.
A7pDocument parsed(const std::string& file) {
  auto document = parse_a7p(file);
  EXPECT_TRUE(document.ok()) << (document.ok() ? "" : document.error().text());
  return document.ok() ? *document : A7pDocument{};
}

// Builds a whole file around one Profile message with the test writer, and keeps only the decoded
// profile.
A7pProfile profile_of(const std::string& profile_message) { return parsed(w::file_of_profile(profile_message)).profile; }

// Three fixed digests pin the MD5 routine on its own, so a checksum failure below can be told
// apart from a wrong digest.
TEST(A7pMd5, KnownDigests) {
  EXPECT_EQ(md5::md5_hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(md5::md5_hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(md5::md5_hex("The quick brown fox jumps over the lazy dog"), "9e107d9d372bb6826bd81d3542a419d6");
}

// Numeric fields come out scaled; for example, a stored muzzle velocity of 8250 reads as 825.0 in
// a later test. BC rows stay raw integers here and are scaled only by the importer.
TEST(A7pDocument, SampleFileDecodesWithItsScaleFactors) {
  const A7pDocument document = parsed(w::file_of_profile(w::g1_profile()));
  // Verified means the prefix matched the payload's digest.
  EXPECT_TRUE(std::holds_alternative<Verified>(document.envelope));
  EXPECT_TRUE(document.unknown_fields.empty());
  const A7pProfile& p = document.profile;
  EXPECT_EQ(p.profile_name, ".308 Win/168gr");
  EXPECT_EQ(p.cartridge_name, "Federal Gold Medal Match");
  EXPECT_EQ(p.bullet_name, "SMK 168 HPBT");
  EXPECT_EQ(p.caliber, ".308 Win");
  EXPECT_DOUBLE_EQ(p.sc_height, 90.0);
  EXPECT_DOUBLE_EQ(p.r_twist, 10.0);
  EXPECT_DOUBLE_EQ(p.c_muzzle_velocity, 800.0);
  EXPECT_DOUBLE_EQ(p.c_zero_temperature, 15.0);
  EXPECT_DOUBLE_EQ(p.c_t_coeff, 1.5);
  EXPECT_DOUBLE_EQ(p.c_zero_air_temperature, 20.0);
  EXPECT_DOUBLE_EQ(p.c_zero_air_pressure, 1013.2);
  EXPECT_DOUBLE_EQ(p.c_zero_air_humidity, 40.0);
  EXPECT_DOUBLE_EQ(p.c_zero_p_temperature, 25.0);
  EXPECT_DOUBLE_EQ(p.b_diameter, 0.308);
  EXPECT_DOUBLE_EQ(p.b_weight, 168.0);
  EXPECT_DOUBLE_EQ(p.b_length, 1.215);
  EXPECT_TRUE(p.twist_right);
  EXPECT_EQ(p.bc_type.kind, A7pBcType::Kind::G1);
  EXPECT_EQ(p.distances, (std::vector<double>{100.0, 200.0, 300.0}));
  EXPECT_EQ(p.zero_distance, 100.0);
  EXPECT_EQ(p.coef_rows, (std::vector<CoefRow>{{4500, 8000}, {4700, 6000}}));
}

// Refusals come in this order: fewer than 32 bytes; a prefix that is not all ASCII hex digits, a
// two-byte character included; a payload without field 1 as a length-delimited Profile; and a
// payload or profile that does not decode. In the packed distance case, the byte 0x80 has the
// continuation bit set and nothing follows it.
TEST(A7pDocument, Refusals) {
  const std::string payload = w::payload_of(w::g1_profile());
  // 32 valid hex digits that are not the digest of the one-byte payload used with them.
  const std::string hex32(32, 'a');
  const struct {
    const char* name;
    std::string file;
    std::string text;
  } cases[] = {
      {"31 bytes", std::string(31, '0'), "file too short to be a .a7p (needs 32-byte checksum prefix)"},
      {"a space in the prefix", std::string(31, '0') + " " + payload,
       "checksum prefix is not ASCII hex — not a .a7p file"},
      {"a g in the prefix", "g" + std::string(31, '0') + payload, "checksum prefix is not ASCII hex — not a .a7p file"},
      {"a two-byte character in the prefix", "\xC3\xA9" + std::string(30, '0') + payload,
       "checksum prefix is not ASCII hex — not a .a7p file"},
      {"nothing after the prefix", w::md5_hex(""), "payload contains no profile message"},
      {"only field 2", w::file_of_payload(w::bytes_field(2, w::g1_profile())), "payload contains no profile message"},
      {"field 1 as a varint", w::file_of_payload(w::varint_field(1, 5)), "payload contains no profile message"},
      {"payload cut short", w::file_of_payload(payload.substr(0, payload.size() - 1)),
       "malformed protobuf payload: input truncated mid-field"},
      {"a group in the profile", w::file_of_profile("\x0B"), "malformed protobuf payload: unsupported wire type 3"},
      {"a cut-off BC row", w::file_of_profile(w::bytes_field(27, "\x08")),
       "malformed protobuf payload: input truncated mid-field"},
      {"a packed distance run that ends inside a varint",
       w::file_of_profile(w::bytes_field(26, w::varint(10000) + "\x80")),
       "malformed protobuf payload: input truncated mid-field"},
      {"a bad checksum does not hide a bad payload", hex32 + "\x0F", "malformed protobuf payload: unsupported wire type 7"},
  };
  // In the last case the prefix does not match, yet the error reported is the payload's: a
  // mismatch alone does not refuse a file, as the next test shows.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto document = parse_a7p(c.file);
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.error().text(), c.text);
  }
}

// An upper-case prefix still verifies because both digests are compared in lower case. A wrong
// prefix yields Mismatch, holding the file's digest folded to lower case and the computed one, and
// the profile is decoded all the same.
TEST(A7pDocument, ChecksumIsComparedInLowerCaseAndAMismatchStillParses) {
  const std::string payload = w::payload_of(w::g1_profile());
  const std::string digest = w::md5_hex(payload);
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_TRUE(std::holds_alternative<Verified>(parsed(upper + payload).envelope));

  const std::string wrong = "0123456789ABCDEF0123456789ABCDEF";
  const A7pDocument mismatched = parsed(wrong + payload);
  const auto* mismatch = std::get_if<Mismatch>(&mismatched.envelope);
  ASSERT_NE(mismatch, nullptr);
  EXPECT_EQ(mismatch->file_says, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(mismatch->computed, digest);
  EXPECT_EQ(mismatched.profile.profile_name, ".308 Win/168gr");
  EXPECT_EQ(mismatched.profile.coef_rows.size(), 2u);

  // 32 hex digits and nothing else: the digest of no bytes is checked, then
  // there is no profile.
  EXPECT_EQ(parse_a7p(std::string("d41d8cd98f00b204e9800998ecf8427e")).error().kind, A7pError::Kind::NoProfile);
}

// A later varint replaces an earlier one (8250 / 10 gives 825.0). A later occurrence with the
// wrong wire type resets the field to its default rather than keeping the earlier value, for
// numbers and strings alike.
TEST(A7pDocument, RepeatedAndMistypedFields) {
  EXPECT_DOUBLE_EQ(profile_of(w::varint_field(11, 8000) + w::varint_field(11, 8250)).c_muzzle_velocity, 825.0);
  EXPECT_DOUBLE_EQ(profile_of(w::varint_field(11, 8000) + w::fixed32_field(11, 8250)).c_muzzle_velocity, 0.0);
  EXPECT_EQ(profile_of(w::bytes_field(1, "a") + w::varint_field(1, 3)).profile_name, "");
  // A negative int32 is written as a ten-byte varint and reads back.
  EXPECT_EQ(profile_of(w::varint_field(7, -12)).zero_x, -12);
  // The air temperature is stored unscaled and may be negative: -5 reads as -5.0.
  EXPECT_DOUBLE_EQ(profile_of(w::varint_field(15, -5)).c_zero_air_temperature, -5.0);
  // Only the low 32 bits count.
  EXPECT_EQ(profile_of(w::varint_field(8, (std::int64_t{1} << 32) + 7)).zero_y, 7);

  // A missing bc_type is G1 with raw value 0, and 1 and 2 are G7 and Custom. Any other value, a
  // negative one included, is Unknown and keeps its raw number. A mistyped later occurrence resets
  // to the G1 default.
  const struct {
    std::string message;
    A7pBcType bc_type;
  } bc_types[] = {
      {"", {A7pBcType::Kind::G1, 0}},
      {w::varint_field(24, 1), {A7pBcType::Kind::G7, 1}},
      {w::varint_field(24, 2), {A7pBcType::Kind::Custom, 2}},
      {w::varint_field(24, 7), {A7pBcType::Kind::Unknown, 7}},
      {w::varint_field(24, -1), {A7pBcType::Kind::Unknown, -1}},
      {w::varint_field(24, 1) + w::fixed32_field(24, 1), {A7pBcType::Kind::G1, 0}},
  };
  for (const auto& c : bc_types) EXPECT_EQ(profile_of(c.message).bc_type, c.bc_type);

  // Twist is right by default and for 0, and left only for 1; a mistyped later occurrence puts it
  // back to right.
  EXPECT_TRUE(profile_of("").twist_right);
  EXPECT_TRUE(profile_of(w::varint_field(23, 0)).twist_right);
  EXPECT_FALSE(profile_of(w::varint_field(23, 1)).twist_right);
  EXPECT_TRUE(profile_of(w::varint_field(23, 1) + w::bytes_field(23, "x")).twist_right);

  // Every occurrence of field 25 counts as a switch, whatever its wire type, so these three give
  // 3.
  EXPECT_EQ(profile_of(w::varint_field(25, 1) + w::bytes_field(25, "on") + w::fixed64_field(25, 0)).switch_count, 3u);
  // Invalid UTF-8 becomes U+FFFD, one per ill-formed sequence.
  EXPECT_EQ(profile_of(w::bytes_field(6, "a\xFF" "b\xE2\x82" "c")).user_note, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c");
  // An empty profile message is a profile with every default.
  const A7pProfile empty = profile_of("");
  EXPECT_EQ(empty.profile_name, "");
  // With no distances there is nothing for the zero index to point at, so zero_distance is empty.
  EXPECT_FALSE(empty.zero_distance);
  EXPECT_TRUE(empty.coef_rows.empty());
}

// Distances from a packed run and from single varints join in file order, each divided by 100 (100
// gives 1.0). A fixed32 occurrence and an empty packed run add nothing and, unlike with scalar
// fields, clear nothing.
TEST(A7pDocument, DistancesAndTheZeroIndex) {
  const std::string packed = w::bytes_field(26, w::varint(100) + w::varint(200));
  EXPECT_EQ(profile_of(packed + w::varint_field(26, 300) + w::fixed32_field(26, 400) + w::bytes_field(26, "")).distances,
            (std::vector<double>{1.0, 2.0, 3.0}));
  const std::string two = w::bytes_field(26, w::varint(10000) + w::varint(20000));
  // The index defaults to 0, which picks the first distance. With distances 100.0 and 200.0: no
  // index gives 100.0, 1 gives 200.0, and 2 or -1 gives none.
  const struct {
    std::string index;
    std::optional<double> zero_distance;
  } cases[] = {
      {"", 100.0},
      {w::varint_field(14, 1), 200.0},
      {w::varint_field(14, 2), std::nullopt},
      {w::varint_field(14, -1), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(profile_of(two + c.index).zero_distance, c.zero_distance);
  // The index may come before the distances it points into.
  EXPECT_EQ(profile_of(w::varint_field(14, 1) + two).zero_distance, 200.0);
  // Index 0 with no distances at all also gives none.
  EXPECT_FALSE(profile_of(w::varint_field(14, 0)).zero_distance);
}

// Each unknown field is logged with its message name and number. Payload-level entries are listed
// before any from the profile, though the profile sits between them in the file. Field 1 written
// as a varint is logged as unknown and does not replace the profile.
TEST(A7pDocument, UnknownFieldsAreCollectedInOrder) {
  const std::string row_with_extra =
      w::bytes_field(27, w::varint_field(1, 4500) + w::varint_field(3, 9) + w::bytes_field(2, "x"));
  const std::string profile =
      w::varint_field(30, 1) + row_with_extra + w::varint_field(27, 5) + w::varint_field(0, 4) + w::bytes_field(27, "");
  const std::string payload = w::varint_field(2, 1) + w::payload_of(profile) + w::varint_field(1, 3);
  const A7pDocument document = parsed(w::file_of_payload(payload));
  EXPECT_EQ(document.unknown_fields, (std::vector<UnknownField>{{"Payload", 2},
                                                               {"Payload", 1},
                                                               {"Profile", 30},
                                                               {"CoefRow", 3},
                                                               {"CoefRow", 2},
                                                               {"Profile", 0}}));
  // The row's mistyped field 2 is logged and leaves the second value at 0. The varint occurrence
  // of field 27 adds no row and is not logged. The empty row message gives {0, 0}.
  EXPECT_EQ(document.profile.coef_rows, (std::vector<CoefRow>{{4500, 0}, {0, 0}}));
}

// Of two profile messages, the second one's name is the one kept.
TEST(A7pDocument, ALaterProfileFieldReplacesAnEarlierOne) {
  const std::string payload = w::payload_of(w::bytes_field(1, "first")) + w::payload_of(w::bytes_field(1, "second"));
  EXPECT_EQ(parsed(w::file_of_payload(payload)).profile.profile_name, "second");
}

}  // namespace
}  // namespace orvane::profiles::profile_import::a7p
