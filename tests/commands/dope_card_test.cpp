/*
 * Checks the pieces of the PDF dope card. These are the rows of range, drop, wind and lead in mil
 * or MOA, page layout by text scale and size presets, and the header, footer and timestamp texts.
 * They also cover the search for font files. The last test renders whole cards and reads them back
 * with poppler's pdfinfo, pdffonts and pdftotext, and is skipped when pdfinfo is not installed.
 * The font test works in a temporary home and working directory, so ./fonts holds only what it
 * creates.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "commands/trajectory/dope_card_rows.h"
#include "commands/trajectory/pdf_dope_card.h"
#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::commands::pdf_dope_card {
namespace {

namespace fs = std::filesystem;
using orvane::testing::have_program;
using orvane::testing::run_shell;
using orvane::testing::squeeze_spaces;

// --- rows ---

engine::TrajectorySample sample(double distance_m, double drop_m, double wind_drift_m, double time_s) {
  engine::TrajectorySample s;
  s.distance_m = distance_m;
  s.drop_m = drop_m;
  s.wind_drift_m = wind_drift_m;
  s.time_s = time_s;
  s.velocity_mps = 700.0;  // not read by the rows
  return s;
}

// Rows start at 100 yd: 91.43 m falls just short of 91.44 m, and a NaN distance is dropped. A drop
// of 0.9144 m at 100 yd is 0.9144 / 91.44 × 1000 = 10 mil, the wind is −1 mil, and 100.5 yd rounds
// to 101. With the last argument true, the same drop reads 34.38 MOA.
TEST(DopeCardRows, FloorConversionAndRounding) {
  const engine::TrajectorySample samples[] = {
      sample(91.43, 0.5, 0.0, 0.1),                               // below the 100 yd floor
      sample(std::numeric_limits<double>::quiet_NaN(), 0, 0, 0),  // not a number: skipped
      sample(91.44, 0.9144, -0.09144, 0.2),                       // exactly 100 yd
      sample(100.5 * 0.9144, -0.1, 0.0, 0.3),                     // rounds half away from zero
      sample(150.49 * 0.9144, 0.0, 0.0, 0.3),
  };
  auto mil = build_dope_card_rows(samples, 0.0, false);
  ASSERT_EQ(mil.size(), 3u);
  EXPECT_EQ(mil[0].range_yards, 100u);
  EXPECT_NEAR(mil[0].drop, 10.0, 1e-12);
  EXPECT_NEAR(mil[0].wind, -1.0, 1e-12);
  EXPECT_EQ(mil[0].lead, 0.0);
  EXPECT_EQ(mil[1].range_yards, 101u);
  EXPECT_LT(mil[1].drop, 0.0);  // above the line of sight
  EXPECT_EQ(mil[2].range_yards, 150u);

  auto moa = build_dope_card_rows(samples, 0.0, true);
  EXPECT_NEAR(moa[0].drop, 34.38, 1e-9);
}

// Lead is the target's travel during the flight, over the range. 10 mph is 4.4704 m/s; times 0.5 s
// that is 2.2352 m, or 2.444 yd, and over 500 yd it comes to about 4.889 mil.
TEST(DopeCardRows, LeadOfACrossingTarget) {
  const engine::TrajectorySample s = sample(500 * 0.9144, 0.0, 0.0, 0.5);
  auto rows = build_dope_card_rows({&s, 1}, 10.0, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NEAR(rows[0].lead, 10 * 0.44704 * 0.5 / 0.9144 / 500 * 1000, 1e-12);
  EXPECT_NEAR(rows[0].lead, 4.889, 1e-3);
}

// A range too large for 32 bits is clamped to the largest std::uint32_t instead of wrapping.
TEST(DopeCardRows, HugeRangeSaturates) {
  const engine::TrajectorySample s = sample(1e300, 0.0, 0.0, 1.0);
  auto rows = build_dope_card_rows({&s, 1}, 0.0, false);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].range_yards, 4294967295u);
}

// --- layout ---

TEST(DopeCardLayout, RowsPerPageByScale) {
  // Scales outside 0.5..3.0 are clamped (0.1 to 0.5, 5.0 to 3.0), and lines per column stop at 52
  // for small scales. A page holds two columns of lines, so 49 lines at scale 1.0 give 98 rows.
  struct Case { float scale; float used; int lines; int rows; };
  const Case cases[] = {{0.5f, 0.5f, 52, 104}, {0.8f, 0.8f, 52, 104}, {1.0f, 1.0f, 49, 98},
                        {1.4f, 1.4f, 35, 70},  {3.0f, 3.0f, 16, 32},  {5.0f, 3.0f, 16, 32},
                        {0.1f, 0.5f, 52, 104}};
  for (const Case& c : cases) {
    DopeCardLayout layout = dope_card_layout(c.scale);
    EXPECT_EQ(layout.scale, c.used) << c.scale;
    EXPECT_EQ(layout.lines_per_column, c.lines) << c.scale;
    EXPECT_EQ(layout.rows_per_page, c.rows) << c.scale;
  }
  DopeCardLayout one = dope_card_layout(1.0f);
  EXPECT_EQ(one.text_size_pt, 8.0f);
  EXPECT_EQ(one.unit_label_size_pt, 7.0f);
}

// Either the one-letter or the full name is accepted in any case; partial names, an empty text and
// a leading space are refused.
TEST(FontSizePresets, CaseInsensitiveNamesOnly) {
  struct Case { const char* text; std::optional<FontSizePreset> preset; };
  const Case cases[] = {{"s", FontSizePreset::Small},     {"SMALL", FontSizePreset::Small},
                        {"Small", FontSizePreset::Small}, {"Medium", FontSizePreset::Medium},
                        {"M", FontSizePreset::Medium},    {"L", FontSizePreset::Large},
                        {"large", FontSizePreset::Large}, {"xl", std::nullopt},
                        {"sm", std::nullopt},             {"", std::nullopt},
                        {" small", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(font_size_preset_from_str(c.text), c.preset) << c.text;
  EXPECT_EQ(font_size_preset_scale(FontSizePreset::Small), 0.8f);
  EXPECT_EQ(font_size_preset_scale(FontSizePreset::Large), 1.4f);
}

// --- texts ---

TEST(DopeCardTimestamp, CalendarAndTwelveHourClock) {
  // Negative seconds print as the epoch itself, and midnight and noon read 12 AM and 12 PM rather
  // than hour 0.
  struct Case { std::int64_t seconds; const char* text; };
  const Case cases[] = {
      {0, "Thu Jan 01 12:00:00 AM UTC 1970"},
      {-5, "Thu Jan 01 12:00:00 AM UTC 1970"},
      {43200, "Thu Jan 01 12:00:00 PM UTC 1970"},
      {1741467903, "Sat Mar 08 09:05:03 PM UTC 2025"},
      {951782400, "Tue Feb 29 12:00:00 AM UTC 2000"},  // leap day of a year divisible by 400
      {4107542399, "Sun Feb 28 11:59:59 PM UTC 2100"},  // 2100 is not a leap year
      {4107542400, "Mon Mar 01 12:00:00 AM UTC 2100"},
  };
  for (const Case& c : cases) EXPECT_EQ(dope_card_timestamp_text(c.seconds), c.text) << c.seconds;
}

// The config shared by the text and rendered-card tests. 29.921 inHg × 33.8639 is about 1013 hPa,
// which the header prints after 29.92.
DopeCardConfig sample_config() {
  DopeCardConfig c;
  c.rifle_name = "Rifle";
  c.location_name = "Field";
  c.solver = "online";
  c.powder = "H4350";
  c.bullet_name = "ELD-M";
  c.drag_model = "G7";
  c.adjustment_unit = "MIL";
  c.density_altitude_ft = 1.4;
  c.pressure_inhg = 29.921;
  c.pressure_hpa = 29.921 * 33.8639;
  c.temperature_f = 59;
  c.wind_speed_mph = 10;
  c.weight_gr = 175;
  c.bc = 0.4756;
  c.velocity_fps = 2600;
  return c;
}

// A header of exactly 77 characters is kept whole, while one more character cuts it to the first
// 74 plus "...". The last check rebuilds the expected start by swapping the five-letter name
// "Rifle" for the lengthened one.
TEST(DopeCardTexts, HeaderCutAtSeventySevenCharacters) {
  DopeCardConfig c = sample_config();
  const std::string base = dope_card_header_line1(c);
  ASSERT_LT(base.size(), 77u);
  c.rifle_name += std::string(77 - base.size(), 'x');
  EXPECT_EQ(dope_card_header_line1(c).size(), 77u);  // printed whole
  c.rifle_name += "y";
  const std::string cut = dope_card_header_line1(c);
  EXPECT_EQ(cut.size(), 77u);
  EXPECT_EQ(cut.substr(74), "...");
  EXPECT_EQ(cut.substr(0, 74), (c.rifle_name + dope_card_header_line1(sample_config()).substr(5)).substr(0, 74));
}

// BC 0.4756 prints as 0.476, and the G7 model as (g7).
TEST(DopeCardTexts, FooterShowsLowerCaseModelAndRoundedValues) {
  EXPECT_EQ(dope_card_footer_line(sample_config()),
            "Powder:H4350 Bullet:ELD-M Weight:175gr BC:0.476 (g7) Vel:2600fps");
  EXPECT_NE(dope_card_header_line1(sample_config()).find("Pressure:29.92/1013"), std::string::npos);
}

// --- fonts ---

class ScopedWorkingDirectory {
 public:
  // Changes the working directory for one scope and restores it in the destructor, so a test that
  // stops early on a failed ASSERT still leaves the directory as it was.
  explicit ScopedWorkingDirectory(const fs::path& dir) : previous_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~ScopedWorkingDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

// With an empty ./fonts, the built-in copies come back, identified by their byte counts. A file in
// ./fonts replaces the built-in one. Anything at that path that is not a regular file is an error,
// not a reason to fall back.
TEST(FindFontFile, BuiltInFallbackFilesAndReadErrors) {
  testing::TempHome home;
  fs::create_directories(home.path() / "work" / "fonts");
  ScopedWorkingDirectory cwd(home.path() / "work");

  auto regular = find_font_file("LiberationSans-Regular");
  ASSERT_TRUE(regular.ok()) << regular.error();
  EXPECT_EQ(regular->size(), 410712u);
  auto bold = find_font_file("LiberationSans-Bold");
  ASSERT_TRUE(bold.ok());
  EXPECT_EQ(bold->size(), 414456u);

  auto missing = find_font_file("Comic");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "Font Comic not found");

  // A file in ./fonts wins over the built-in copy.
  std::ofstream("fonts/LiberationSans-Bold.ttf") << "not really a font";
  auto from_file = find_font_file("LiberationSans-Bold");
  ASSERT_TRUE(from_file.ok());
  EXPECT_EQ(from_file->size(), 17u);

  // A directory in its place is a read error, not a fallback.
  fs::create_directories("fonts/LiberationSans-Regular.ttf");
  auto unreadable = find_font_file("LiberationSans-Regular");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "'./fonts/LiberationSans-Regular.ttf': Is a directory (os error 21)");

  // A named pipe would block the card for ever: it is refused, not waited
  // on, and not passed over for the built-in copy either.
  fs::remove("fonts/LiberationSans-Bold.ttf");
  // mkfifo makes a named pipe at the font's path; the ASSERT ends the test if the pipe could not
  // be made.
  ASSERT_EQ(::mkfifo("fonts/LiberationSans-Bold.ttf", 0600), 0);
  auto pipe = find_font_file("LiberationSans-Bold");
  ASSERT_FALSE(pipe.ok());
  EXPECT_EQ(pipe.error(), "'./fonts/LiberationSans-Bold.ttf' is not a regular file");

  // Bytes FreeType refuses are an error of the card.
  auto card = generate_dope_card_pdf(sample_config(), {});
  EXPECT_FALSE(card.ok());
}

// --- the rendered card, checked with poppler's tools ---

std::vector<DopeCardRow> numbered_rows(int count) {
  // Rows with ranges 100, 125, 150 ... yd, so the fourth is 175 yd and a seventh would be 250 yd.
  std::vector<DopeCardRow> rows;
  for (int i = 0; i < count; ++i)
    rows.push_back({0.1 * i, -0.05 * i, 0.2, static_cast<std::uint32_t>(100 + 25 * i)});
  return rows;
}

class RenderedCard : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_program("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  }
  // Writes the PDF bytes to card.pdf in the temporary home, replacing the previous case's file.
  fs::path write(const std::vector<unsigned char>& bytes) {
    fs::path path = home_.path() / "card.pdf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  testing::TempHome home_;
};

TEST_F(RenderedCard, PagesSizeTitleFontsAndText) {
  struct Case { int rows; int pages; };
  // 98 and 99 rows sit on either side of the one-page limit: 98 stays on page 1 and 99 adds page
  // 2, while zero rows still make one page.
  for (Case c : {Case{0, 1}, Case{1, 1}, Case{5, 1}, Case{98, 1}, Case{99, 2}}) {
    auto pdf = generate_dope_card_pdf(sample_config(), numbered_rows(c.rows));
    ASSERT_TRUE(pdf.ok()) << pdf.error();
    fs::path path = write(*pdf);
    // The pdfinfo text goes through squeeze_spaces before the single-spaced labels are searched
    // for.
    std::string info = squeeze_spaces(run_shell("pdfinfo '" + path.string() + "'", false).out);
    EXPECT_NE(info.find("Pages: " + std::to_string(c.pages) + "\n"), std::string::npos)
        << c.rows << "\n" << info;
    EXPECT_NE(info.find("Page size: 612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title: Rifle Dope Card"), std::string::npos) << info;
    if (c.rows == 0) continue;
    std::string fonts = run_shell("pdffonts '" + path.string() + "'", false).out;
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    // -layout keeps the two row groups side by side on one line, which the five-row check below
    // relies on.
    std::string text = run_shell("pdftotext -layout '" + path.string() + "' -", false).out;
    EXPECT_NE(text.find("Rifle Loc: Field DA:1 ft Pressure:29.92/1013 Temp:59 Alt:0 Wind:10 Mph"),
              std::string::npos) << text;
    EXPECT_NE(text.find("TargetSpeed:0 Solver: online - Pg 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Powder:H4350 Bullet:ELD-M Weight:175gr BC:0.476 (g7) Vel:2600fps"),
              std::string::npos) << text;
    EXPECT_NE(text.find("UTC"), std::string::npos);
    if (c.rows == 99) {
      EXPECT_NE(text.find("Pg 2"), std::string::npos);
    }
    if (c.rows == 5) {
      // Three rows in the left group, two in the right: the 175 yd row (the fourth)
      // heads the right group on the line of the 100 yd row.
      std::size_t line_start = text.find("100 ");
      ASSERT_NE(line_start, std::string::npos) << text;
      std::string first_line = text.substr(line_start, text.find('\n', line_start) - line_start);
      EXPECT_NE(first_line.find("175"), std::string::npos) << first_line;
      EXPECT_EQ(text.find("250 "), std::string::npos);  // only five rows
    }
  }
}

}  // namespace
}  // namespace orvane::commands::pdf_dope_card
