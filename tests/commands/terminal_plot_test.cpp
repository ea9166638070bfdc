/*
 * Tests the terminal chart renderer. A braille canvas packs 2×4 dots into each Unicode braille
 * cell, and an ASCII canvas marks any cell with a hit dot. frame_line builds borders measured in
 * characters, not bytes. render_chart scales the finite points of every series into a 72×12-cell
 * plot between a titled top frame and an x-range bottom frame. The local helpers split chart text
 * into lines and cut one cell out by byte offset.
 */
#include "commands/trajectory/terminal_plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_format.h"

namespace orvane::commands::terminal_plot {
namespace {

using Points = std::vector<std::pair<double, double>>;

// getline drops each newline, so a chart with or without a final newline yields the same lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

std::string chart_of(const Points& points, CanvasStyle style, std::string name = "drop (yd)") {
  const ChartSeries series{std::move(name), points};
  // A single series is passed as a span of length 1.
  return render_chart(std::span<const ChartSeries>(&series, 1), style);
}

// The cell character at (column, row) of the plot area, as UTF-8 text.
std::string braille_cell(const std::string& chart, std::size_t column, std::size_t row) {
  // row + 1 skips the top frame line.
  const std::string line = lines_of(chart).at(row + 1);
  // "│" is 3 bytes, every braille cell 3 bytes.
  return line.substr(3 + 3 * column, 3);
}

// Dot (0,0) is bit 0x01 and dot (1,3) is bit 0x80. A cell prints as U+2800 plus its bits, so 0x81
// gives U+2881.
TEST(TerminalPlot, BrailleDotBitsFollowTheUnicodeNumbering) {
  BrailleCanvas canvas(1, 1);
  const std::pair<std::size_t, std::size_t> dots[] = {{0, 0}, {1, 3}};
  for (auto [x, y] : dots) canvas.set(x, y);
  EXPECT_EQ(canvas.cells[0], 0x01 | 0x80);
  canvas.set(2, 0);  // outside: ignored
  // (2,0) lies past the 2-dot width and (0,4) past the 4-dot height of the single cell, so neither
  // changes it.
  canvas.set(0, 4);
  EXPECT_EQ(canvas.cells[0], 0x81);
  EXPECT_EQ(canvas.render(), "\u2881");

  BrailleCanvas full(1, 1);
  for (std::size_t y = 0; y < 4; ++y)
    for (std::size_t x = 0; x < 2; ++x) full.set(x, y);
  // All eight dots set every bit: U+2800 + 0xFF = U+28FF.
  EXPECT_EQ(full.render(), "\u28FF");
}

TEST(TerminalPlot, AsciiCanvasMarksAnyHitCell) {
  // Cells here also cover 2×4 dots. Dot (3,5) maps to cell (3/2, 5/4) = (1,1), and (6,0) maps to
  // column 3, past the three columns. Rows are joined by newlines with none at the end.
  AsciiCanvas canvas(3, 2);
  canvas.set(3, 5);  // cell (1, 1)
  canvas.set(6, 0);  // outside
  EXPECT_EQ(canvas.render(), "   \n * ");
}

TEST(TerminalPlot, FrameLinePadsAndCutsByCharacters) {
  // An empty label leaves 72 fill characters between the two corners, 74 characters in all. "ab"
  // leaves 70.
  EXPECT_EQ(base::char_count(frame_line("┌", "┐", "")), 74u);
  EXPECT_EQ(frame_line("└", "┘", "ab"), "└ab" + [] {
              std::string s;
              for (int i = 0; i < 70; ++i) s += "─";
              return s;
            }() + "┘");
  // 80 two-byte "é" do not fit. The label is cut to the space left, no fill remains, and the
  // closing corner is still last.
  std::string long_label;
  for (int i = 0; i < 80; ++i) long_label += "é";
  const std::string line = frame_line("┌", "┐", long_label);
  EXPECT_EQ(base::char_count(line), 74u);
  EXPECT_EQ(line.substr(line.size() - 3), "┐");
  EXPECT_EQ(line.find("─"), std::string::npos);
}

// Both an empty series and one with no finite point fall back to [0, 1] ranges. The chart is the
// top frame, 12 rows of 72 blank braille cells and the bottom frame, with no final newline.
TEST(TerminalPlot, NoFinitePointGivesUnitRangesAndABlankPlot) {
  for (const Points& points : {Points{}, Points{{NAN, 1.0}, {2.0, INFINITY}}}) {
    const std::string chart = chart_of(points, CanvasStyle::Braille);
    const auto lines = lines_of(chart);
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0].rfind("┌ drop (yd) — y:[0.00, 1.00] ─", 0), 0u);
    EXPECT_EQ(lines[13].rfind("└ x:[0.00, 1.00] ─", 0), 0u);
    std::string blank = "│";
    for (int i = 0; i < 72; ++i) blank += "\u2800";
    blank += "│";
    for (int row = 1; row <= 12; ++row) EXPECT_EQ(lines[row], blank);
    EXPECT_NE(chart.back(), '\n');
  }
}

// A lone point widens each range by 0.5 on each side, so it lands mid-plot. 144 dots ÷ 2 = 72 and
// 48 ÷ 2 = 24, which is cell (36, 6) at dot row 0, bit 0x01.
TEST(TerminalPlot, SinglePointLandsInTheMiddleWithWidenedRanges) {
  const std::string chart = chart_of({{0.0, 3.0}}, CanvasStyle::Braille);
  const auto lines = lines_of(chart);
  EXPECT_NE(lines[0].find("y:[2.50, 3.50]"), std::string::npos);
  EXPECT_NE(lines[13].find("x:[-0.50, 0.50]"), std::string::npos);
  // Dot (72, 24): cell (36, 6), left column, row 0 of the cell.
  EXPECT_EQ(braille_cell(chart, 36, 6), "\u2801");
}

// The NaN point is skipped. (0,10) is top-left, dot (0,0). (100,-2) is bottom-right, dot (143,47):
// right column, dot row 3, bit 0x80 in cell (71,11).
TEST(TerminalPlot, ExtremesLandInTheCornersAndEveryLineIs74Characters) {
  const Points points = {{0.0, 10.0}, {5.0, NAN}, {100.0, -2.0}};
  const std::string chart = chart_of(points, CanvasStyle::Braille);
  for (const auto& line : lines_of(chart)) EXPECT_EQ(base::char_count(line), 74u) << line;
  EXPECT_EQ(braille_cell(chart, 0, 0), "\u2801");     // dot (0, 0)
  EXPECT_EQ(braille_cell(chart, 71, 11), "\u2880");   // dot (143, 47)
  EXPECT_NE(lines_of(chart)[0].find("y:[-2.00, 10.00]"), std::string::npos);
  EXPECT_NE(lines_of(chart)[13].find("x:[0.00, 100.00]"), std::string::npos);
}

TEST(TerminalPlot, AsciiStyleDrawsStars) {
  // In ASCII, (1,1) marks the top-right cell and (0,0) the bottom-left cell.
  const std::string chart = chart_of({{0.0, 0.0}, {1.0, 1.0}}, CanvasStyle::Ascii);
  const auto lines = lines_of(chart);
  ASSERT_EQ(lines.size(), 14u);
  EXPECT_EQ(lines[1], "│" + std::string(71, ' ') + "*│");
  EXPECT_EQ(lines[12], "│*" + std::string(71, ' ') + "│");
}

TEST(TerminalPlot, LongTitleIsCutAtTheFrame) {
  // After the 2 lead characters only 71 of the 100 title characters fit; no fill is left before
  // the corner.
  const std::string chart = chart_of({{0.0, 0.0}}, CanvasStyle::Ascii, std::string(100, 'n'));
  const auto first = lines_of(chart)[0];
  EXPECT_EQ(base::char_count(first), 74u);
  EXPECT_EQ(first, "┌ " + std::string(71, 'n') + "┐");
}

// Series names are joined with ", " in the title, and the y range spans both series.
TEST(TerminalPlot, SeveralSeriesShareOneCanvasAndTitle) {
  const Points a = {{0.0, 0.0}};
  const Points b = {{10.0, 5.0}};
  const ChartSeries series[] = {{"a", a}, {"b", b}};
  const std::string chart = render_chart(series, CanvasStyle::Braille);
  EXPECT_EQ(lines_of(chart)[0].rfind("┌ a, b — y:[0.00, 5.00] ", 0), 0u);
}

}  // namespace
}  // namespace orvane::commands::terminal_plot
