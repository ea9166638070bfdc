/*
 * Draws point series as a small text chart. All finite points are first scaled into one shared x
 * and y range, then set as dots on a canvas, and the rendered rows are framed with box-drawing
 * characters. BrailleCanvas packs the dots of a 2 × 4 block into one braille character per cell;
 * AsciiCanvas prints '*' for a cell with any dot set. make_canvas picks one by style, and
 * render_chart uses it only through DotCanvas. The top frame carries the series names and the y
 * range, the bottom frame the x range.
 */
#include "commands/trajectory/terminal_plot.h"

#include <cmath>

#include "base/text_format.h"

namespace orvane::commands::terminal_plot {
namespace {

// Bit of a braille dot by its row (0-3) and column (0-1) inside the cell.
constexpr std::uint8_t kBrailleDotBits[4][2] = {
    {0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

constexpr std::string_view kHorizontal = "─";

// Appends cells row by row, with '\n' between rows and none after the last; render_cell receives
// the flat index row * width + col.
std::string join_rows(std::size_t width, std::size_t height,
                      const auto& render_cell) {
  std::string text;
  for (std::size_t row = 0; row < height; ++row) {
    if (row > 0) text += '\n';
    for (std::size_t col = 0; col < width; ++col) render_cell(text, row * width + col);
  }
  return text;
}

// Dot index along an axis of `dots` dots; `fraction` runs 0..1 across the axis.
std::size_t dot_index(double fraction, std::size_t dots) {
  // Example: fraction 0.5 over 100 dots rounds 49.5 to 50. NaN maps to 0, and fractions outside
  // 0..1 are clamped to the end dots.
  double index = std::round(fraction * static_cast<double>(dots - 1));
  if (std::isnan(index)) index = 0.0;
  index = std::fmin(std::fmax(index, 0.0), static_cast<double>(dots - 1));
  return static_cast<std::size_t>(index);
}

struct AxisRange {
  // Starts inverted so that the first widen_to sets both ends.
  double min = INFINITY;
  double max = -INFINITY;

  void widen_to(double value) {
    min = std::fmin(min, value);
    max = std::fmax(max, value);
  }
  // An axis without finite points runs 0 to 1; a single value is widened by
  // half a unit each side so that it lands in the middle.
  void settle() {
    if (!std::isfinite(min) || !std::isfinite(max)) {
      min = 0.0;
      max = 1.0;
    }
    // Example: a single value 3 gives the range 2.5 to 3.5, so the range widths that render_chart
    // divides by are never zero.
    if (min >= max) {
      min -= 0.5;
      max += 0.5;
    }
  }
};

}  // namespace

BrailleCanvas::BrailleCanvas(std::size_t width_cells, std::size_t height_cells)
    : cells(width_cells * height_cells, 0), width(width_cells), height(height_cells) {}

void BrailleCanvas::set(std::size_t x, std::size_t y) {
  if (x >= width_dots() || y >= height_dots()) return;
  // Dot (x, y) lands in cell (x / 2, y / 4) and sets the bit for its position within that cell.
  cells[(y / 4) * width + x / 2] |= kBrailleDotBits[y % 4][x % 2];
}

std::string BrailleCanvas::render() const {
  return join_rows(width, height, [this](std::string& text, std::size_t index) {
    // U+2800 + bits, encoded as three UTF-8 bytes.
    const std::uint8_t bits = cells[index];
    text += static_cast<char>(0xE2);
    // The top two bits go into the middle byte. Example: bits 0x41 give the bytes E2 A1 81.
    text += static_cast<char>(0xA0 | (bits >> 6));
    text += static_cast<char>(0x80 | (bits & 0x3F));
  });
}

AsciiCanvas::AsciiCanvas(std::size_t width_cells, std::size_t height_cells)
    : cells(width_cells * height_cells, 0), width(width_cells), height(height_cells) {}

void AsciiCanvas::set(std::size_t x, std::size_t y) {
  if (x >= width_dots() || y >= height_dots()) return;
  // Any dot in a cell marks the whole cell, so positions within the cell are lost.
  cells[(y / 4) * width + x / 2] = 1;
}

std::string AsciiCanvas::render() const {
  return join_rows(width, height, [this](std::string& text, std::size_t index) {
    text += cells[index] != 0 ? '*' : ' ';
  });
}

std::unique_ptr<DotCanvas> make_canvas(CanvasStyle style, std::size_t width_cells,
                                       std::size_t height_cells) {
  if (style == CanvasStyle::Ascii) return std::make_unique<AsciiCanvas>(width_cells, height_cells);
  return std::make_unique<BrailleCanvas>(width_cells, height_cells);
}

std::string frame_line(std::string_view left_corner, std::string_view right_corner,
                       std::string_view label) {
  // The label is cut to the chart width in characters and padded with horizontal lines, so each
  // frame line is exactly as wide as a canvas row plus its two corners.
  const std::string_view shown = base::leading_chars(label, kChartWidthCells);
  std::string line(left_corner);
  line += shown;
  for (std::size_t n = base::char_count(shown); n < kChartWidthCells; ++n) line += kHorizontal;
  line += right_corner;
  return line;
}

std::string render_chart(std::span<const ChartSeries> series, CanvasStyle style) {
  AxisRange x_range;
  AxisRange y_range;
  for (const ChartSeries& one : series) {
    for (const auto& [x, y] : one.points) {
      // Non-finite points are skipped in both passes, so they neither stretch the axes nor get
      // drawn.
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      x_range.widen_to(x);
      y_range.widen_to(y);
    }
  }
  x_range.settle();
  y_range.settle();

  auto canvas = make_canvas(style, kChartWidthCells, kChartHeightCells);
  const std::size_t width_dots = canvas->width_dots();
  const std::size_t height_dots = canvas->height_dots();
  for (const ChartSeries& one : series) {
    for (const auto& [x, y] : one.points) {
      if (!std::isfinite(x) || !std::isfinite(y)) continue;
      const std::size_t column =
          dot_index((x - x_range.min) / (x_range.max - x_range.min), width_dots);
      const std::size_t row =
          dot_index((y_range.max - y) / (y_range.max - y_range.min), height_dots);
      canvas->set(column, row);
    }
  }

  std::string names;
  for (std::size_t i = 0; i < series.size(); ++i) {
    if (i > 0) names += ", ";
    names += series[i].name;
  }
  const std::string title = " " + names + " — y:[" + base::format_fixed(y_range.min, 2) + ", " +
                            base::format_fixed(y_range.max, 2) + "] ";
  const std::string bottom =
      " x:[" + base::format_fixed(x_range.min, 2) + ", " + base::format_fixed(x_range.max, 2) + "] ";

  std::string chart = frame_line("┌", "┐", title);
  chart += '\n';
  const std::string body = canvas->render();
  std::size_t start = 0;
  // Splits the rendered rows at '\n'. Because render adds no final newline, the last row is taken
  // when find fails, and start then moves past the end. An empty body still yields one framed
  // line.
  while (start <= body.size()) {
    std::size_t end = body.find('\n', start);
    if (end == std::string::npos) end = body.size();
    chart += "│";
    chart.append(body, start, end - start);
    chart += "│\n";
    start = end + 1;
  }
  chart += frame_line("└", "┘", bottom);
  return chart;
}

}  // namespace orvane::commands::terminal_plot
