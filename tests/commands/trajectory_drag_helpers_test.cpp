/*
 * Tests the drag helpers. parse_number_text accepts only its own number syntax.
 * parse_drag_model_arg maps text to a drag model. read_drag_deck loads a Mach/Cd CSV into a
 * validated drag table and checks the file's size and kind first. bc_segments_from_bands turns
 * metric velocity bands into fps segments. resolve_velocity_bc_segments chooses explicit segments
 * or an estimate. The DragDeck fixture writes uniquely named temporary files and removes them when
 * it is destroyed.
 */
#include "commands/drag_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/fifo_watchdog.h"

namespace orvane::commands {
namespace {

// Accepted: an optional sign, digits with an optional dot on either side, and an optional signed
// exponent. 1e999 overflows to infinity instead of failing.
TEST(NumberText, AcceptsTheProgramsOwnSyntaxOnly) {
  const struct {
    const char* text;
    double value;
  } accepted[] = {{"1", 1.0},       {"-2.5", -2.5}, {"+.5", 0.5},     {"5.", 5.0},
                  {"1e3", 1000.0},  {"1E-2", 0.01}, {"2.5e+1", 25.0}, {"-0", -0.0},
                  {"1e999", INFINITY}};
  for (const auto& c : accepted) {
    const auto value = parse_number_text(c.text);
    ASSERT_TRUE(value) << c.text;
    EXPECT_EQ(*value, c.value) << c.text;
  }
  // The words inf and infinity are accepted in any case, with a sign.
  for (const char* word : {"inf", "-Infinity", "INF", "+infinity"}) {
    const auto value = parse_number_text(word);
    ASSERT_TRUE(value) << word;
    EXPECT_TRUE(std::isinf(*value)) << word;
  }
  ASSERT_TRUE(parse_number_text("NaN"));
  EXPECT_TRUE(std::isnan(*parse_number_text("nan")));
  // Refused: empty mantissa or exponent, surrounding spaces, separators, hex, partial words and
  // NaN payloads.
  for (const char* text : {"", ".", "-", "e5", "1e", "1e+", " 1", "1 ", "1,000", "0x10", "1.2.3",
                           "infinit", "nan(1)", "1_000", "--1"}) {
    EXPECT_FALSE(parse_number_text(text)) << text;
  }
}

// Only the exact text g7, in either case, selects G7. Padded text, G1, CUSTOM and empty text all
// fall back to G1.
TEST(DragModelText, OnlyG7InAnyCaseSelectsG7) {
  EXPECT_EQ(parse_drag_model_arg("g7"), base::DragModelArg::G7);
  EXPECT_EQ(parse_drag_model_arg("G7"), base::DragModelArg::G7);
  for (const char* text : {"G7 ", " g7", "G 7", "G1", "CUSTOM", ""}) {
    EXPECT_EQ(parse_drag_model_arg(text), base::DragModelArg::G1) << text;
  }
}

class DragDeck : public ::testing::Test {
 protected:
  // The process id plus a counter keeps file names apart between test processes and within one
  // test.
  std::filesystem::path write(const std::string& text) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("orvane_deck_" + std::to_string(::getpid()) + "_" +
                       std::to_string(counter_++) + ".csv");
    std::ofstream(path, std::ios::binary) << text;
    paths_.push_back(path);
    return path;
  }
  // Removes every file this fixture wrote.
  ~DragDeck() override {
    for (const auto& path : paths_) std::filesystem::remove(path);
  }

 private:
  int counter_ = 0;
  std::vector<std::filesystem::path> paths_;
};

// The three decks differ only in form. They have an optional header, '#' comments, blank or
// space-only lines, CRLF ends, spaces after the comma, extra columns and a missing final newline,
// and all read as the same two points.
TEST_F(DragDeck, ReadsPointsWithOrWithoutHeaderCommentsAndCrLf) {
  for (const char* text : {"mach,cd\n0.5,0.25\n1.0,0.4\n", "0.5,0.25\n1.0,0.4",
                           "# deck\r\n\r\nmach,cd\r\n  \r\n0.5, 0.25, extra\r\n1.0,0.4\r\n"}) {
    const auto table = read_drag_deck(write(text));
    ASSERT_TRUE(table) << text << table.error();
    EXPECT_EQ(table->mach(), (std::vector<double>{0.5, 1.0}));
    EXPECT_EQ(table->cd(), (std::vector<double>{0.25, 0.4}));
  }
}

// A header is accepted only as the first non-comment line, and parse errors count physical lines,
// comments included. Validation errors count data rows: at least 2 points, strictly ascending
// Mach, and a finite Cd above 0.
TEST_F(DragDeck, RefusesBadDecksWithLineNumbersAndMessages) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"0.5,0.25\nmach,cd\n1.0,0.4\n",
       "drag table CSV: could not parse two numbers from line 2: \"mach,cd\""},
      {"mach,cd\n# c\nMACH,CD\n",
       "drag table CSV: could not parse two numbers from line 3: \"MACH,CD\""},
      {"1,Cd\n0.5,0.25\n", "drag table CSV: could not parse two numbers from line 1: \"1,Cd\""},
      {"mach,cd\n0.5\n", "drag table CSV: could not parse two numbers from line 2: \"0.5\""},
      {"0.4,0.2\n0.5;0.25\n", "drag table CSV: could not parse two numbers from line 2: \"0.5;0.25\""},
      {"# only\n\n   \n", "drag table CSV contained no data rows"},
      {"0.5,0.25\n", "drag table needs at least 2 points, got 1"},
      {"0.5,0.25\n0.4,0.3\n", "drag table Mach must strictly ascend; row 2 (0.4) <= row 1 (0.5)"},
      {"0.5,0.25\n1.0,nan\n", "drag table Cd at row 2 must be finite and > 0, got NaN"},
  };
  for (const auto& c : cases) {
    const auto table = read_drag_deck(write(c.text));
    ASSERT_FALSE(table) << c.text;
    EXPECT_EQ(table.error(), c.message) << c.text;
  }
}

// A missing file and an invalid UTF-8 byte both give a read error that starts with the path.
TEST_F(DragDeck, MissingOrNonUtf8FileIsAReadError) {
  const auto missing = read_drag_deck("/nonexistent/deck.csv");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().rfind("could not read drag table /nonexistent/deck.csv: ", 0), 0u);
  const auto bad = read_drag_deck(write("0.5,0.25\n\xff\xfe,1\n"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().rfind("could not read drag table ", 0), 0u);
}

// A sparse 1 GiB file is refused by its size alone, before any read. A FIFO is refused as not a
// regular file. returns_without_waiting checks that this happens without blocking on the pipe.
TEST_F(DragDeck, OnlyARegularFileUpToItsCapIsRead) {
  // A gigabyte of holes, without a line end anywhere.
  const auto endless = write("");
  std::filesystem::resize_file(endless, std::uintmax_t{1} << 30);
  EXPECT_EQ(read_drag_deck(endless).error(), "could not read drag table " + endless.string() + ": '" +
                                                 endless.string() + "' is larger than " +
                                                 std::to_string(kMaxDragDeckBytes) + " bytes");
  const auto pipe = endless.string() + ".pipe";
  ASSERT_TRUE(testing::make_fifo(pipe));
  EXPECT_TRUE(testing::returns_without_waiting(pipe, [&] {
    EXPECT_EQ(read_drag_deck(pipe).error(),
              "could not read drag table " + pipe + ": '" + pipe + "' is not a regular file");
  }));
  std::filesystem::remove(pipe);
}

// Band velocities are scaled by kBcBandFeetPerMetre and sorted fastest first. Each segment's
// maximum is the next faster band's minimum, and the slowest segment starts at 0. The fastest
// segment ends at 5001, or at its own minimum + 1 when the minimum is higher, as with 1600 here.
TEST(ProfileBands, SortFastestFirstAndCoverZeroTo5001) {
  const VelocityBcBand bands[] = {{0.45, 600.0}, {0.50, 800.0}, {0.40, 400.0}};
  const auto segments = bc_segments_from_bands(bands);
  ASSERT_EQ(segments.size(), 3u);
  EXPECT_DOUBLE_EQ(segments[0].velocity_min_fps, 800.0 * kBcBandFeetPerMetre);
  EXPECT_EQ(segments[0].velocity_max_fps, 5001.0);
  EXPECT_EQ(segments[0].bc, 0.50);
  EXPECT_DOUBLE_EQ(segments[1].velocity_min_fps, 600.0 * kBcBandFeetPerMetre);
  EXPECT_DOUBLE_EQ(segments[1].velocity_max_fps, 800.0 * kBcBandFeetPerMetre);
  EXPECT_EQ(segments[1].bc, 0.45);
  EXPECT_EQ(segments[2].velocity_min_fps, 0.0);
  EXPECT_DOUBLE_EQ(segments[2].velocity_max_fps, 600.0 * kBcBandFeetPerMetre);
  EXPECT_EQ(segments[2].bc, 0.40);

  const VelocityBcBand one[] = {{0.5, 800.0}};
  const auto single = bc_segments_from_bands(one);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].velocity_min_fps, 0.0);
  EXPECT_EQ(single[0].velocity_max_fps, 5001.0);

  const VelocityBcBand fast[] = {{0.5, 1600.0}};
  EXPECT_DOUBLE_EQ(bc_segments_from_bands(fast)[0].velocity_max_fps, 1600.0 * kBcBandFeetPerMetre + 1);

  // A NaN velocity still sorts without undefined behaviour. An empty input gives no segments.
  const VelocityBcBand with_nan[] = {{0.4, NAN}, {0.5, 800.0}};
  const auto ordered = bc_segments_from_bands(with_nan);  // NaN sorts, no UB
  ASSERT_EQ(ordered.size(), 2u);
  EXPECT_EQ(ordered[0].velocity_max_fps, 5001.0);
  EXPECT_TRUE(bc_segments_from_bands({}).empty());
}

}  // namespace
namespace {

// An explicit list wins even when it is empty. With no list and the estimate flag off, the result
// is empty. The estimate gives three bands: the first is {2800, 5000, BC}, and the slower two
// lower the BC. The G7 flag lowers it less: 0.474 against 0.468, and 0.414 against 0.393.
TEST(VelocityBcSegments, ExplicitListWinsEvenWhenEmptyElseEstimateWhenWanted) {
  const std::vector<engine::BcSegment> none;
  const auto kept = resolve_velocity_bc_segments(none, true, false, 0.5, 0.00762, 0.01);
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->empty());
  EXPECT_FALSE(resolve_velocity_bc_segments(std::nullopt, false, false, 0.5, 0.00762, 0.01));
  // An unnamed bullet without a caliber is "unknown": three bands.
  const auto estimated = resolve_velocity_bc_segments(std::nullopt, true, false, 0.5, 0.0, 0.01);
  ASSERT_TRUE(estimated);
  ASSERT_EQ(estimated->size(), 3u);
  EXPECT_EQ((*estimated)[0], (engine::BcSegment{2800, 5000, 0.5}));
  EXPECT_DOUBLE_EQ((*estimated)[1].bc, 0.4678571428571428);
  EXPECT_DOUBLE_EQ((*estimated)[2].bc, 0.39285714285714285);
  const auto g7 = resolve_velocity_bc_segments(std::nullopt, true, true, 0.5, 0.0, 0.01);
  EXPECT_DOUBLE_EQ((*g7)[1].bc, 0.47428571428571425);
  EXPECT_DOUBLE_EQ((*g7)[2].bc, 0.41428571428571426);
}

}  // namespace
}  // namespace orvane::commands
