// Terminal line chart: series of (x, y) points scaled into a fixed grid of
// 72 × 12 character cells, each cell a 2 × 4 block of dots, framed with
// box-drawing characters. The title line names the series and the vertical
// range, the bottom line gives the horizontal range. The chart is always 74
// characters wide and 14 lines high and never asks the terminal for its size.
//
// Two canvas styles: Unicode braille patterns (one glyph shows the eight dots
// of its cell) and plain ASCII ("*" when any dot of the cell is set).
// Points with a non-finite coordinate are left out of the bounds and the dots.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::commands::terminal_plot {

enum class CanvasStyle : std::uint8_t { Braille, Ascii };

// A grid of dots that renders itself as text. Dot (0, 0) is the top left.
class DotCanvas {
 public:
  virtual ~DotCanvas() = default;
  virtual std::size_t width_dots() const = 0;
  virtual std::size_t height_dots() const = 0;
  // Dots outside the canvas are ignored.
  virtual void set(std::size_t x, std::size_t y) = 0;
  // Rows top to bottom joined by "\n", no line break after the last row.
  virtual std::string render() const = 0;
};

// Each cell byte is the bit set of its eight braille dots.
class BrailleCanvas final : public DotCanvas {
 public:
  BrailleCanvas(std::size_t width_cells, std::size_t height_cells);
  std::size_t width_dots() const override { return 2 * width; }
  std::size_t height_dots() const override { return 4 * height; }
  void set(std::size_t x, std::size_t y) override;
  std::string render() const override;

  std::vector<std::uint8_t> cells;  // row-major, one byte per character cell
  std::size_t width;
  std::size_t height;
};

// Each cell byte is 0 (empty) or 1 (some dot set).
class AsciiCanvas final : public DotCanvas {
 public:
  AsciiCanvas(std::size_t width_cells, std::size_t height_cells);
  std::size_t width_dots() const override { return 2 * width; }
  std::size_t height_dots() const override { return 4 * height; }
  void set(std::size_t x, std::size_t y) override;
  std::string render() const override;

  std::vector<std::uint8_t> cells;
  std::size_t width;
  std::size_t height;
};

struct ChartSeries {
  std::string name;
  std::span<const std::pair<double, double>> points;
};

inline constexpr std::size_t kChartWidthCells = 72;
inline constexpr std::size_t kChartHeightCells = 12;

std::unique_ptr<DotCanvas> make_canvas(CanvasStyle style, std::size_t width_cells,
                                       std::size_t height_cells);

// One frame line: the left corner, the first 72 characters of the label,
// "─" up to 72 characters between the corners, the right corner.
std::string frame_line(std::string_view left_corner, std::string_view right_corner,
                       std::string_view label);

// The whole chart: 14 lines joined by "\n", no line break after the last.
std::string render_chart(std::span<const ChartSeries> series, CanvasStyle style);

}  // namespace orvane::commands::terminal_plot
