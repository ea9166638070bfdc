// The pieces every text report of the commands is drawn with: number cells,
// the framed tables of the field tables, the double-lined frame of the boxed
// reports, and the note on where a path ended.
//
// A framed table is drawn with the box characters themselves: a top rule
// "┌───┬───┐", heading lines, a rule "├───┼───┤" under them, data lines and
// a closing rule "└───┴───┘". A boxed report is framed by double lines,
// "╔════╗", "╠════╣" and "╚════╝"; its content lines begin and end with "║"
// and are laid out by each report's own format. Cells hold right-aligned
// numbers with a fixed number of decimals; a value wider than its cell
// widens its line, nothing is cut.
//
// The field tables (come-ups, range table, wind card) print their numbers
// through table_number: a value that rounds to zero at its printed
// precision prints without a sign ("0.000", never "-0.000"), since a
// shooter reads "-0.0" as a hold the other way. A value the trajectory does
// not reach prints "-" in a text cell and nothing in a CSV field.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/sampled_trajectory.h"
#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/value_enums.h"

namespace orvane::commands {

// Writes a report made in the given form: a JSON document escapes its own
// text and goes out as it stands; a table or CSV passes the terminal filter
// of the program's streams.
inline void write_report(std::ostream& out, base::OutputFormat output, std::string_view report) {
  if (output == base::OutputFormat::Json) {
    out << base::unfiltered(report);
  } else {
    out << report;
  }
}

// Prints one report on standard output in the chosen form; the field
// tables print their text table for pdf as for table and write no file.
inline void print_report(base::OutputFormat output, const std::function<std::string()>& json,
                         const std::function<std::string()>& csv,
                         const std::function<std::string()>& text) {
  switch (output) {
    case base::OutputFormat::Json:
      write_report(base::standard_output(), output, json());
      return;
    case base::OutputFormat::Csv:
      base::standard_output() << csv();
      return;
    case base::OutputFormat::Table:
    case base::OutputFormat::Pdf:
      base::standard_output() << text();
      return;
  }
}

// "{:>W.N}" of a number ("NaN", "inf", "-inf" when not finite).
inline std::string fixed_cell(double value, std::size_t width, int decimals) {
  return base::pad_left(base::format_fixed(value, decimals), width);
}

// "{:>+W.N}": the same with its sign always shown.
inline std::string signed_cell(double value, std::size_t width, int decimals) {
  return base::pad_left(base::format_fixed_signed(value, decimals), width);
}

// "{:.N}" of a field-table value, unsigned when it rounds to zero.
inline std::string table_number(double value, int decimals) {
  std::string text = base::format_fixed(value, decimals);
  if (text.starts_with('-') && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

// "{:>W.N}" of a field-table value; "-" when there is none.
inline std::string table_cell(std::optional<double> value, std::size_t width, int decimals) {
  return base::pad_left(value ? table_number(*value, decimals) : "-", width);
}

// A field-table value as a CSV field; empty when there is none.
inline std::string table_csv_field(std::optional<double> value, int decimals) {
  return value ? table_number(*value, decimals) : std::string();
}

// The three characters of one rule of a framed table.
struct BoxRule {
  std::string_view left, join, right;
};
inline constexpr BoxRule kTopRule{"┌", "┬", "┐"};
inline constexpr BoxRule kMiddleRule{"├", "┼", "┤"};
inline constexpr BoxRule kBottomRule{"└", "┴", "┘"};

// The rule over columns of the given widths, with its line feed.
inline std::string box_rule(const BoxRule& rule, std::span<const std::size_t> widths) {
  std::string line(rule.left);
  for (std::size_t column = 0; column < widths.size(); ++column) {
    if (column > 0) line += rule.join;
    for (std::size_t i = 0; i < widths[column]; ++i) line += "─";
  }
  line += rule.right;
  line += '\n';
  return line;
}

// The rule over `columns` columns of `width` characters each.
inline std::string box_rule(const BoxRule& rule, std::size_t columns, std::size_t width) {
  const std::vector<std::size_t> widths(columns, width);
  return box_rule(rule, widths);
}

// The two corners of one line of a double-lined frame.
struct FrameRule {
  std::string_view left, right;
};
inline constexpr FrameRule kFrameTopRule{"╔", "╗"};
inline constexpr FrameRule kFrameSeparatorRule{"╠", "╣"};
inline constexpr FrameRule kFrameBottomRule{"╚", "╝"};

// The frame line over `width` columns, with its line feed.
inline std::string frame_rule(const FrameRule& rule, std::size_t width) {
  std::string line(rule.left);
  for (std::size_t i = 0; i < width; ++i) line += "═";
  line += rule.right;
  line += '\n';
  return line;
}

// The frame of the 40-column boxed reports, written out.
inline constexpr std::string_view kFrameTop = "╔════════════════════════════════════════╗\n";
inline constexpr std::string_view kFrameSeparator = "╠════════════════════════════════════════╣\n";
inline constexpr std::string_view kFrameBottom = "╚════════════════════════════════════════╝\n";

// The line (with its line feed) a table prints on standard error when a
// path ends before a swept range: "note: " + `trajectory` + how and where
// it ended in the command's distance unit + "; " + `left_out`, for example
// "note: the trajectory reaches the ground at 504 yd; rows beyond it are
// left out".
std::string path_end_note(std::string_view trajectory, const analysis::PathEnd& end,
                          const base::CommandUnits& units, std::string_view left_out);

}  // namespace orvane::commands
