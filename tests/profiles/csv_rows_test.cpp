/*
 * Tests loading one named row from a CSV file: header names are normalised with near-match
 * correction and warnings, the row is found by its first column, and text and number lookups try
 * several column names. The fixture gives each test its own temporary directory and writes every
 * text to a new numbered file. load clears the warning stream first, so each check sees only that
 * call's warnings. Failure messages, non-regular files and the byte cap are checked against the
 * exact texts returned.
 */
#include "profiles/csv_rows.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "support/fifo_watchdog.h"

namespace orvane::profiles {
namespace {
namespace fs = std::filesystem;

class CsvRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random draws in the name keep concurrent test runs out of each other's directories.
    dir_ = fs::temp_directory_path() / ("orvane-csv-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing out of TearDown.
    fs::remove_all(dir_, ec);
  }
  fs::path file(const std::string& text) {
    // The counter gives each call its own file, so a path returned earlier in a test still holds
    // its text.
    const fs::path path = dir_ / ("f" + std::to_string(++count_) + ".csv");
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  base::Result<CsvRow> load(const std::string& text, const std::string& row) {
    warnings_.str("");
    return load_csv_row(file(text), row, warnings_);
  }

  fs::path dir_;
  int count_ = 0;
  std::ostringstream warnings_;
};

// Headers are trimmed and upper-cased. near_match is set only when the name was replaced by a
// known column at a small edit distance, as with "velocty" becoming VELOCITY at distance 1 or
// "TEMPERATUREXX" becoming TEMPERATURE at distance 2. An empty header stays empty.
TEST(CsvHeaders, NormaliseExactNearAndUnknownNames) {
  struct Case {
    const char* header;
    const char* name;
    bool near;
  };
  const Case cases[] = {
      {" bc ", "BC", false},
      {"Temp", "TEMP", false},
      {"muzzle velocity", "MUZZLE_VELOCITY", true},
      {"TEMPERATUREXX", "TEMPERATURE", true},
      {"LENGTH", "LENGTH", false},
      {"SITE", "SITE", false},
      // Short headers keep their own names instead of becoming MV, BC or DA.
      {"RH", "RH", false},
      {"ID", "ID", false},
      {"", "", false},
      {"velocty", "VELOCITY", true},
      {"wind_dirr", "WIND_DIR", true},
      // Full upper-casing: the ligature "st" is two letters, the long s is S.
      {"twi\uFB06", "TWIST", false},
      {"bc_adju\u017Ftment", "BC_ADJUSTMENT", false},
  };
  for (const Case& c : cases) {
    const HeaderName h = normalise_csv_header(c.header);
    EXPECT_EQ(h.name, c.name) << c.header;
    EXPECT_EQ(h.near_match, c.near) << c.header;
  }
  // kitten to sitting takes two substitutions and one insertion.
  EXPECT_EQ(levenshtein_distance("kitten", "sitting"), 3u);
  // "été" is three characters, so only the two é to e substitutions count, not the extra UTF-8
  // bytes.
  EXPECT_EQ(levenshtein_distance("\xC3\xA9t\xC3\xA9", "ete"), 2u);  // characters, not bytes
}

// The BOM, comment lines, a blank line and CRLF endings are skipped. The row name matches
// case-insensitively, and the first match wins over the later R700_65CM row. Quoted fields keep
// leading blanks and unescape doubled quotes. The empty BC_ADJ field is left out of values, and
// the seventh field, which has no header, is dropped. Only 'muzzle velocity' is a near match, so
// it is the only warning.
TEST_F(CsvRowsTest, FindsTheRowWithBomCommentsAndQuotes) {
  auto row = load(
      "\xEF\xBB\xBF# rifles\n"
      "\n"
      "Rifle_Name,muzzle velocity,BC, bc_adj ,BULLET_NAME,NOTE\r\n"
      "# another comment\r\n"
      "other,2500,0.4\r\n"
      "r700_65cm,\" 2710\",0.3,,\"SMK \"\"140\"\", long\",x,extra\r\n"
      "R700_65CM,1,1\n",
      "R700_65CM");
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(warnings_.str(),
            "Warning: Column 'muzzle velocity' not recognized - did you mean 'MUZZLE_VELOCITY'? Using "
            "MUZZLE_VELOCITY.\n");
  const std::map<std::string, std::string> expected{
      {"RIFLE_NAME", "r700_65cm"}, {"MUZZLE_VELOCITY", " 2710"}, {"BC", "0.3"},
      {"BULLET_NAME", "SMK \"140\", long"}, {"NOTE", "x"}};
  EXPECT_EQ(row->values, expected);
  // A field with a leading blank does not parse: the next name is tried.
  EXPECT_EQ(csv_get_f64(*row, {"muzzle_velocity", "bc"}, 0.0), 0.3);
  EXPECT_EQ(csv_get_f64(*row, {"VELOCITY", "MV"}, 2800.0), 2800.0);
  // An empty field is absent from values, so the default comes back.
  EXPECT_EQ(csv_get_f64(*row, {"BC_ADJ"}, 1.0), 1.0);
  EXPECT_EQ(csv_get_text(*row, "bullet_name"), "SMK \"140\", long");
}

// The first column holds the row name. Although it sits under a numeric header, its 3000 is passed
// over and MV's 2650 is returned.
TEST_F(CsvRowsTest, RowNameIsNeverReadAsANumber) {
  auto row = load("VELOCITY,MV\n3000,2650\n", "3000");
  ASSERT_TRUE(row.ok()) << row.error();
  EXPECT_EQ(csv_get_f64(*row, {"VELOCITY", "MV"}, 0.0), 2650.0);
}

// BC and bc both normalise to BC. A later non-empty field overrides an earlier one, and a later
// empty one does not. A short row leaves trailing columns absent, and fields past the header are
// dropped, leaving NAME and BC.
TEST_F(CsvRowsTest, RepeatedColumnsAndShortOrLongRows) {
  auto row = load("NAME,BC,bc,TEMP,HUMIDITY\nA,0.4,,20\nB,0.4,0.5\n", "a");
  ASSERT_TRUE(row.ok());
  EXPECT_EQ(row->values.at("BC"), "0.4");  // the later field is empty: the earlier stays
  EXPECT_EQ(row->values.at("TEMP"), "20");
  EXPECT_FALSE(row->values.contains("HUMIDITY"));
  auto b = load("NAME,BC,bc\nB,0.4,0.5,9,9\n", "B");
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(b->values.at("BC"), "0.5");
  EXPECT_EQ(b->values.size(), 2u);
}

// The row name is compared without trimming, so " A" does not match "A". Decoding errors report
// the record, line, field and byte.
TEST_F(CsvRowsTest, FailuresCarryTheirMessages) {
  EXPECT_EQ(load("", "x").error(), "CSV file has no header row");
  EXPECT_EQ(load("# only\n# comments\n", "x").error(), "CSV file has no header row");
  EXPECT_EQ(load("NAME,BC\nA,1\n", "B").error(), "Row 'B' not found in CSV");
  EXPECT_EQ(load("NAME,BC\n A,1\n", "A").error(), "Row 'A' not found in CSV");
  EXPECT_EQ(load("NAME,BC\nA,1\nB,\xFF\n", "B").error(),
            "CSV parse error: record 2 (line 3, field: 1, byte: 12): invalid utf-8: invalid UTF-8 in field 1 "
            "near byte index 0");
  auto missing = load_csv_row(dir_ / "missing.csv", "x", warnings_);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "'" + (dir_ / "missing.csv").string() + "': No such file or directory (os error 2)");
  // Header warnings come before the row search, also when the row is missing.
  EXPECT_FALSE(load("NAME,velocty\nA,1\n", "B").ok());
  EXPECT_NE(warnings_.str().find("'velocty'"), std::string::npos);
}

// A FIFO must be refused at once rather than opening and waiting for a writer.
TEST_F(CsvRowsTest, OnlyARegularFileIsReadAndOnlyUpToItsCap) {
  const fs::path pipe = dir_ / "rows.csv";
  ASSERT_TRUE(testing::make_fifo(pipe));
  EXPECT_TRUE(testing::returns_without_waiting(pipe, [&] {
    EXPECT_EQ(load_csv_row(pipe, "x", warnings_).error(), "'" + pipe.string() + "' is not a regular file");
  }));

  // A gigabyte of holes: one endless record without a line end.
  const fs::path endless = file("");
  fs::resize_file(endless, std::uintmax_t{1} << 30);
  // The cap applies to bytes read, not to the size on disk. The holes form one record with no line
  // end, so reading passes kMaxCsvFileBytes. The next file is just as large but returns after its
  // second line.
  EXPECT_EQ(load_csv_row(endless, "x", warnings_).error(),
            "'" + endless.string() + "' is larger than " + std::to_string(kMaxCsvFileBytes) + " bytes");
  // Reading stops at the row: a file with the row near its top is read no
  // further.
  const fs::path large = file("NAME,BC\nA,0.5\n");
  fs::resize_file(large, std::uintmax_t{1} << 30);
  EXPECT_EQ(load_csv_row(large, "A", warnings_).value().values.at("BC"), "0.5");
}

// The whole text must parse: "1,000" and "2,5" fail, so "c" gives -1500. "inf" and ".5" are
// accepted. The trailing blank in "1 " fails, and with "missing" absent too the default 7.0 is
// returned.
TEST(CsvNumbers, WholeTextMustBeADecimalNumber) {
  CsvRow row;
  row.values = {{"A", "1,000"}, {"B", "2,5"}, {"C", "-1.5e3"}, {"D", "inf"}, {"E", ".5"}, {"F", "1 "}};
  EXPECT_EQ(csv_get_f64(row, {"a", "b", "c"}, 7.0), -1500.0);
  EXPECT_EQ(csv_get_f64(row, {"d"}, 7.0), std::numeric_limits<double>::infinity());
  EXPECT_EQ(csv_get_f64(row, {"e"}, 7.0), 0.5);
  EXPECT_EQ(csv_get_f64(row, {"f", "missing"}, 7.0), 7.0);
}

}  // namespace
}  // namespace orvane::profiles
