// The .a7p import mapping: profile names, the BC and drag curve from the BC
// rows, the record, the three failures, and the report's layout.
#include "profiles/a7p_import.h"

#include <gtest/gtest.h>

#include <string>

#include "support/a7p_writer.h"

namespace orvane::profiles {
namespace {

namespace w = orvane::testing::a7p;
using profile_import::a7p::A7pBcType;
using profile_import::a7p::A7pDocument;
using profile_import::a7p::CoefRow;
using profile_import::a7p::Mismatch;
using profile_import::a7p::parse_a7p;

// Unlike the document test's helper, it reports only that the parse failed, without the error
// text.
A7pDocument document_of(const std::string& profile_message) {
  auto document = parse_a7p(w::file_of_profile(profile_message));
  EXPECT_TRUE(document.ok());
  return document.ok() ? *document : A7pDocument{};
}

// The optional name goes straight to the mapper as an override. A failed mapping is reported with
// its message and yields a default import.
A7pImport mapped(const A7pDocument& document, std::optional<std::string> name = std::nullopt) {
  auto result = map_a7p_to_profile(document, name);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return result.ok() ? *result : A7pImport{};
}

// A document of the sample load with these BC rows.
A7pDocument with_rows(A7pBcType::Kind kind, std::vector<CoefRow> rows) {
  A7pDocument document = document_of(w::base_profile());
  // The raw bc_type number is set to match the kind as the parser numbers them: 1 for G7, 2 for
  // Custom, 0 otherwise.
  document.profile.bc_type = {kind, kind == A7pBcType::Kind::G7 ? 1 : kind == A7pBcType::Kind::Custom ? 2 : 0};
  document.profile.coef_rows = std::move(rows);
  return document;
}

// Keeps only the source column, so tests can ask whether a given row appears at all.
std::vector<std::string> sources(const ImportReport& report) {
  std::vector<std::string> out;
  for (const auto& row : report.imported) out.push_back(row.source);
  return out;
}

// Surrounding spaces are trimmed. Every other character outside ASCII letters, digits, '_', '-',
// '.' and space becomes one '_', so a multi-byte character gives a single '_' ("café" gives
// "caf_") and an inner tab gives '_'. A name left empty falls back to "imported-a7p", and ".."
// passes unchanged.
TEST(SanitizeProfileName, KeepsSafeCharactersOnly) {
  const struct {
    const char* input;
    const char* output;
  } cases[] = {
      {"  .308 Win/168gr  ", ".308 Win_168gr"},
      {"caf\xC3\xA9", "caf_"},
      {"My Rifle #2", "My Rifle _2"},
      {"a\tb", "a_b"},
      {"", "imported-a7p"},
      {"    ", "imported-a7p"},
      {"..", ".."},
      {"_-. ok", "_-. ok"},
      {"\xF0\x9F\x8E\xAF target", "_ target"},
  };
  for (const auto& c : cases) EXPECT_EQ(sanitize_profile_name(c.input), c.output) << c.input;
}

// The fastest row, raw {4500, 8000}, gives BC 0.45 at 800 m/s (BC / 10000, velocity / 10). All
// rows become bands sorted by velocity, highest first. Lengths are inches times 25.4 and the
// weight is grains times 0.06479891, so 168 gr is about 10.886 g.
TEST(A7pMapping, G1RecordFromTheFastestRowWithBandsDescending) {
  const A7pImport result = mapped(document_of(w::g1_profile()));
  const ProfileData& p = result.profile;
  EXPECT_EQ(p.name, ".308 Win_168gr");
  EXPECT_EQ(p.velocity, 800.0);
  EXPECT_EQ(p.bc, 0.45);
  EXPECT_EQ(p.drag_model, "G1");
  EXPECT_EQ(p.bc_segments, (std::vector<ProfileBcSegment>{{0.45, 800.0}, {0.47, 600.0}}));
  EXPECT_FALSE(p.drag_curve);
  EXPECT_EQ(p.mass, 168.0 * 0.06479891);
  EXPECT_EQ(p.diameter, 0.308 * 25.4);
  EXPECT_EQ(p.bullet_length, 1.215 * 25.4);
  EXPECT_EQ(p.twist_rate, 10.0 * 25.4);
  EXPECT_EQ(p.twist_right, true);
  EXPECT_EQ(p.sight_height, 90.0);
  EXPECT_EQ(p.zero_distance, 100.0);
  // auto_zero repeats the zero distance.
  EXPECT_EQ(p.auto_zero, 100.0);
  EXPECT_EQ(p.units, "metric");
  EXPECT_EQ(p.temperature, 20.0);
  EXPECT_EQ(p.pressure, 1013.2);
  EXPECT_EQ(p.humidity, 40.0);
  EXPECT_EQ(p.altitude, 0.0);
  EXPECT_EQ(p.bullet_name, "SMK 168 HPBT");
  // Only the form of created is checked, a non-empty run of decimal digits, since its value comes
  // from the clock.
  ASSERT_TRUE(p.created);
  EXPECT_FALSE(p.created->empty());
  EXPECT_EQ(p.created->find_first_not_of("0123456789"), std::string::npos);
  EXPECT_FALSE(p.use_bc_segments) << "left for the user to enable";
  EXPECT_FALSE(p.wind_speed || p.wind_direction || p.shooting_angle);

  const auto& rows = result.report.imported;
  // Fourteen rows for the sample file; rows 2 and 3 are the BC and the bands, in the order the
  // layout test shows.
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[2], (ImportReport::Imported{"coef_rows[fastest]", "BC 0.450 @ 800 m/s", "0.450 (G1)", "bc + drag_model"}));
  EXPECT_EQ(rows[3], (ImportReport::Imported{"coef_rows[all]", "2 row(s), fastest 0.450 @ 800 m/s",
                                             "2 bc_segments (velocity-banded, descending)", "bc_segments"}));
  EXPECT_TRUE(result.report.warnings.empty());
}

TEST(A7pMapping, BcRowChoices) {
  // G7 rows out of order: the fastest is the middle one, bands sorted.
  const A7pImport g7 = mapped(document_of(w::g7_profile()));
  EXPECT_EQ(g7.profile.drag_model, "G7");
  EXPECT_EQ(g7.profile.bc, 0.243);
  EXPECT_EQ(g7.profile.bc_segments,
            (std::vector<ProfileBcSegment>{{0.243, 800.0}, {0.24, 700.0}, {0.236, 600.0}}));

  // Equal velocities: the later row gives the BC; bands keep file order.
  const A7pImport tie = mapped(with_rows(A7pBcType::Kind::G7, {{2400, 8000}, {2500, 8000}}));
  EXPECT_EQ(tie.profile.bc, 0.25);
  EXPECT_EQ(tie.profile.bc_segments, (std::vector<ProfileBcSegment>{{0.24, 800.0}, {0.25, 800.0}}));

  // One row: no bands and no row 4; a BC of 0 is taken over.
  const A7pImport single = mapped(with_rows(A7pBcType::Kind::G1, {{0, 8000}}));
  EXPECT_EQ(single.profile.bc, 0.0);
  EXPECT_FALSE(single.profile.bc_segments);
  const auto names = sources(single.report);
  EXPECT_EQ(std::count(names.begin(), names.end(), "coef_rows[all]"), 0);
}

// Custom rows become Cd/Mach points, each raw value divided by 10000 (a row {3000, 10000} is Cd
// 0.3 at Mach 1), sorted by ascending Mach. The scalar BC is 0 and there are no bands. One curve
// row takes the place of both BC rows in the report, so row 3 is already the weight.
TEST(A7pMapping, CustomCurveIsSortedValidatedAndWarnedAbout) {
  const A7pImport custom = mapped(document_of(w::custom_profile()));
  EXPECT_EQ(custom.profile.drag_model, "CUSTOM");
  EXPECT_EQ(custom.profile.bc, 0.0);
  EXPECT_FALSE(custom.profile.bc_segments);
  EXPECT_EQ(custom.profile.drag_curve, (std::vector<ProfileDragPoint>{{0.5, 0.2}, {1.0, 0.4}, {2.0, 0.3}}));
  EXPECT_EQ(custom.report.imported[2], (ImportReport::Imported{"coef_rows[custom]", "3 Cd/Mach row(s)",
                                                                "3 drag_curve point(s), Mach 0.500-2.000", "drag_curve"}));
  EXPECT_EQ(custom.report.imported[3].source, "b_weight");
  ASSERT_EQ(custom.report.warnings.size(), 1u);
  // Only the start of the single warning is pinned.
  EXPECT_EQ(custom.report.warnings[0].rfind("bc_type CUSTOM: no scalar BC applies to a full drag curve; ", 0), 0u);

  // A checksum mismatch warns first, the curve second.
  A7pDocument mismatched = document_of(w::custom_profile());
  mismatched.envelope = Mismatch{"00000000000000000000000000000000", "0123456789abcdef0123456789abcdef"};
  const A7pImport both = mapped(mismatched);
  // The mismatch warning quotes both digests as held in the envelope, ahead of the curve's
  // warning.
  ASSERT_EQ(both.report.warnings.size(), 2u);
  EXPECT_EQ(both.report.warnings[0],
            "checksum mismatch (file says 00000000000000000000000000000000, payload hashes to "
            "0123456789abcdef0123456789abcdef) — file may be corrupted");
  EXPECT_EQ(both.report.warnings[1].rfind("bc_type CUSTOM", 0), 0u);
}

// G1 and G7 need at least one row, and Custom at least two. Messages give 1-based row numbers and
// scaled values; for example, two rows at raw Mach 10000 fail as row 2 (1) not above row 1 (1). An
// unknown bc_type fails even when rows are present.
TEST(A7pMapping, Failures) {
  const struct {
    const char* name;
    A7pDocument document;
    std::string error;
  } cases[] = {
      {"G1 without rows", with_rows(A7pBcType::Kind::G1, {}), "no BC rows in file — cannot build a profile without a BC"},
      {"G7 without rows", with_rows(A7pBcType::Kind::G7, {}), "no BC rows in file — cannot build a profile without a BC"},
      {"CUSTOM without rows", with_rows(A7pBcType::Kind::Custom, {}),
       "CUSTOM drag curve is invalid: drag table needs at least 2 points, got 0"},
      {"CUSTOM with one Mach twice", with_rows(A7pBcType::Kind::Custom, {{3000, 10000}, {3100, 10000}}),
       "CUSTOM drag curve is invalid: drag table Mach must strictly ascend; row 2 (1) <= row 1 (1)"},
      {"CUSTOM with a Cd of 0", with_rows(A7pBcType::Kind::Custom, {{3000, 10000}, {0, 20000}}),
       "CUSTOM drag curve is invalid: drag table Cd at row 2 must be finite and > 0, got 0"},
      {"CUSTOM with a negative Mach", with_rows(A7pBcType::Kind::Custom, {{3000, -10000}, {3000, 20000}}),
       "CUSTOM drag curve is invalid: drag table Mach at row 1 must be finite and >= 0, got -1"},
      {"an unknown BC type", document_of(w::base_profile() + w::varint_field(24, 5) + w::coef_row(4500, 8000)),
       "unknown bc_type 5 — file newer than this importer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = map_a7p_to_profile(c.document, std::nullopt);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
  }
}

TEST(A7pMapping, NamesAndOptionalRows) {
  // The override is used as given; without one the file's name is sanitized.
  EXPECT_EQ(mapped(document_of(w::g1_profile()), "as given").profile.name, "as given");
  // A file name of only spaces sanitizes to the fallback.
  EXPECT_EQ(mapped(document_of(w::base_profile("  ") + w::coef_row(4500, 8000))).profile.name, "imported-a7p");

  // No zero distance, no bullet name: no rows 10 and 14, nothing stored.
  A7pDocument bare = with_rows(A7pBcType::Kind::G1, {{4500, 8000}});
  bare.profile.zero_distance.reset();
  bare.profile.bullet_name.clear();
  const A7pImport result = mapped(bare);
  EXPECT_FALSE(result.profile.zero_distance);
  EXPECT_FALSE(result.profile.auto_zero);
  EXPECT_FALSE(result.profile.bullet_name);
  const auto names = sources(result.report);
  EXPECT_EQ(std::count(names.begin(), names.end(), "distances[c_zero_distance_idx]"), 0);
  EXPECT_EQ(std::count(names.begin(), names.end(), "bullet_name"), 0);
  // Without those two rows, the list ends with the humidity row.
  EXPECT_EQ(result.report.imported.back().source, "c_zero_air_humidity");
}

// Each field with no destination is listed with a description in a fixed order, followed by the
// unknown fields in the document's order. The powder line is worked out from the velocity: 800 m/s
// × 1.5 % / 15 C = 0.800 m/s per C.
TEST(A7pMapping, FieldsWithoutADestination) {
  A7pDocument document = with_rows(A7pBcType::Kind::G1, {{4500, 8000}});
  auto& p = document.profile;
  p.zero_y = 3;
  p.c_zero_w_pitch = -2;
  p.switch_count = 2;
  p.cartridge_name = "";
  p.caliber = "   ";
  p.short_name_top = " top ";
  p.user_note = "   ";
  p.device_uuid = "uuid";
  document.unknown_fields = {{"Payload", 2}, {"Profile", 30}, {"CoefRow", 3}};
  // The empty cartridge_name is left out, and short_name_top is trimmed and quoted. zero_x and
  // zero_y share one line, shown here although only zero_y is set.
  const std::vector<ImportReport::NotImported> expected = {
      {"c_t_coeff", "1.500 %/15C = 0.800 m/s per C powder sensitivity — profile schema does not model powder "
                    "sensitivity"},
      {"c_zero_p_temperature", "25 C powder temperature at zeroing"},
      {"c_zero_temperature", "15 C ambient temperature when the zero was established"},
      {"c_zero_w_pitch", "zeroing pitch value (-2) — sight-pitch state is not modeled"},
      {"zero_x / zero_y", "scope zeroing click offsets (0, 3) — click state is not modeled"},
      {"distances", "3 range-card entries (device UI list)"},
      {"switches", "2 device UI switch entries"},
      {"caliber", "\"\""},
      {"short_name_top", "\"top\""},
      {"device_uuid", "\"uuid\""},
      {"Payload field #2", "unknown field (file newer than this importer)"},
      {"Profile field #30", "unknown field (file newer than this importer)"},
      {"CoefRow field #3", "unknown field (file newer than this importer)"},
  };
  EXPECT_EQ(mapped(document).report.not_imported, expected);

  // The three powder and temperature lines are there even for an empty file.
  A7pDocument minimal = with_rows(A7pBcType::Kind::G1, {{4500, 8000}});
  // Clearing the profile removes the distances, names and offsets, so only the three lines that
  // are always there remain.
  minimal.profile = {};
  minimal.profile.coef_rows = {{4500, 8000}};
  EXPECT_EQ(mapped(minimal).report.not_imported.size(), 3u);
}

// Columns are padded to fixed widths. A value longer than its column, like the coef_rows[all]
// entry, is followed by a single space and pushes the rest of the line right. Converted values are
// rounded for display: 168 × 0.06479891 = 10.88621688 shows as 10.8862 g, 0.308 × 25.4 = 7.8232 as
// 7.823 mm, and 1.215 × 25.4 = 30.861 as 30.86 mm.
TEST(A7pReport, Layout) {
  // The note " keep dry " shows up trimmed and quoted among the fields not imported.
  A7pDocument document = document_of(w::g1_profile() + w::bytes_field(6, " keep dry "));
  document.envelope = Mismatch{"00000000000000000000000000000000", "ffffffffffffffffffffffffffffffff"};
  const std::string expected =
      "Imported fields:\n"
      "  SOURCE (.a7p)                    VALUE                      CONVERTED              DESTINATION\n"
      "  profile_name                     .308 Win/168gr             .308 Win_168gr         name\n"
      "  c_muzzle_velocity                800.0 m/s                  800.0 m/s              velocity (muzzle velocity)\n"
      "  coef_rows[fastest]               BC 0.450 @ 800 m/s         0.450 (G1)             bc + drag_model\n"
      "  coef_rows[all]                   2 row(s), fastest 0.450 @ 800 m/s 2 bc_segments (velocity-banded, descending) "
      "bc_segments\n"
      "  b_weight                         168.0 gr                   10.8862 g              mass\n"
      "  b_diameter                       0.308 in                   7.823 mm               diameter\n"
      "  b_length                         1.215 in                   30.86 mm               bullet_length\n"
      "  r_twist / twist_dir              10.00 in/turn, RIGHT       254.0 mm/turn          twist_rate + twist_right\n"
      "  sc_height                        90 mm                      90 mm                  sight_height\n"
      "  distances[c_zero_distance_idx]   100.0 m                    100.0 m                zero_distance + auto_zero\n"
      "  c_zero_air_temperature           20.0 C                     20.0 C                 temperature\n"
      "  c_zero_air_pressure              1013.2 hPa                 1013.2 hPa             pressure\n"
      "  c_zero_air_humidity              40 %                       40 %                   humidity\n"
      "  bullet_name                      SMK 168 HPBT               SMK 168 HPBT           bullet_name\n"
      "\n"
      "NOT imported (no destination in the profile store):\n"
      "  c_t_coeff                        1.500 %/15C = 0.800 m/s per C powder sensitivity — profile schema does "
      "not model powder sensitivity\n"
      "  c_zero_p_temperature             25 C powder temperature at zeroing\n"
      "  c_zero_temperature               15 C ambient temperature when the zero was established\n"
      "  distances                        3 range-card entries (device UI list)\n"
      "  cartridge_name                   \"Federal Gold Medal Match\"\n"
      "  caliber                          \".308 Win\"\n"
      "  user_note                        \"keep dry\"\n"
      "\n"
      "Warnings:\n"
      "  ! checksum mismatch (file says 00000000000000000000000000000000, payload hashes to "
      "ffffffffffffffffffffffffffffffff) — file may be corrupted\n";
  // Sections are separated by a blank line, and each warning line starts with "  ! ".
  EXPECT_EQ(render_import_report(mapped(document).report), expected);
}

// Every control character from the file (ESC, BEL, DEL, tab, newline and the two-byte U+009B) is
// replaced by one U+FFFD in every column and in warnings. The report text therefore carries no
// terminal escape sequences.
TEST(A7pReport, TextFromTheFileCannotDriveTheTerminal) {
  ImportReport report;
  report.imported.push_back({"profile_name", "evil\x1B[2Jname", "x\x07", "name\n"});
  report.not_imported.push_back({"user_note", "\"\xC2\x9B" "31m\x7F\""});
  report.warnings.push_back("tab\there");
  const std::string text = render_import_report(report);
  for (const char* control : {"\x1B", "\x07", "\xC2\x9B", "\x7F", "\t"}) {
    EXPECT_EQ(text.find(control), std::string::npos) << text;
  }
  const std::string replaced = "\xEF\xBF\xBD";
  EXPECT_NE(text.find("evil" + replaced + "[2Jname"), std::string::npos) << text;
  EXPECT_NE(text.find("  user_note                        \"" + replaced + "31m" + replaced + "\"\n"), std::string::npos);
  EXPECT_NE(text.find("  ! tab" + replaced + "here\n"), std::string::npos);
  // The replacement keeps the columns: one character for one.
  EXPECT_NE(text.find("  profile_name                     evil" + replaced + "[2Jname               x" + replaced +
                      "                     name" + replaced + "\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace orvane::profiles
