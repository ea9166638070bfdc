/*
 * Builds and prints the wind-card report. run_wind_card resolves the shared table inputs and turns
 * --wind-speeds and the angle options into an analysis::WindCardRequest. It then builds the range
 * sweep and has analysis::solve_wind_cards compute one card of holds per angle. wind_card_report
 * renders each card through a WindCardSheet, which bundles the request, the ranges and the units,
 * using card_text, card_csv or card_json. The report goes to standard output before any solve
 * failure or path-end note goes to standard error, and rows a card does not have are skipped in
 * every format.
 */
#include "commands/wind_card.h"

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "analysis/wind_card.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/unicode_text.h"
#include "base/text_format.h"
#include "commands/dispatch_messages.h"
#include "commands/drag_helpers.h"
#include "commands/report_text.h"
#include "commands/table_inputs.h"

namespace orvane::commands {
namespace {

// Both bounds are inclusive: 0 and 360 are each accepted.
constexpr double kLeastWindAngleDeg = 0.0;
constexpr double kGreatestWindAngleDeg = 360.0;
// Each column is 10 wide: cells are padded to 9 and followed by one space, and "Range (" plus a
// label padded to two characters plus ")" is also 10.
constexpr std::size_t kColumnWidth = 10;

// The pieces of a comma-separated list, trimmed; empty pieces included.
std::vector<std::string_view> list_pieces(std::string_view text) {
  // Every comma splits, so "5,,10" gives "5", "" and "10", a trailing comma adds a final empty
  // piece, and text without a comma is a single piece.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    pieces.push_back(base::trim_white_space(text.substr(start, end - start)));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

std::vector<double> wind_speeds(std::string_view text) {
  // Pieces that do not parse are dropped silently, so "5, ten,15" gives {5, 15}; an empty result
  // becomes the command's error in run_wind_card.
  std::vector<double> speeds;
  for (std::string_view piece : list_pieces(text)) {
    if (auto speed = parse_number_text(piece)) speeds.push_back(*speed);
  }
  return speeds;
}

base::Result<std::vector<double>> wind_angles(std::string_view text) {
  std::vector<double> angles;
  for (std::string_view piece : list_pieces(text)) {
    const auto angle = parse_number_text(piece);
    if (!angle) return base::Err("--wind-angles contains an invalid number: '" + std::string(piece) + "'");
    // The in-range test is negated so that a value that compares false both ways, such as NaN, is
    // rejected too; parsing stops at the first bad piece, and the error quotes it.
    if (!(*angle >= kLeastWindAngleDeg && *angle <= kGreatestWindAngleDeg)) {
      return base::Err("--wind-angles value '" + std::string(piece) + "' must be in [0, 360]");
    }
    angles.push_back(*angle);
  }
  return angles;
}

// What the cards are printed from.
struct WindCardSheet {
  // These references borrow the caller's request and ranges, so a sheet lives only inside
  // wind_card_report while both are in scope.
  const analysis::WindCardRequest& request;
  const std::vector<double>& ranges;
  base::CommandUnits units;
  // True when no angle option was given: titles then say full-value crosswind, and the card's
  // angle is left out of every format.
  bool default_angle = false;
};

std::string card_text(const WindCardSheet& sheet, const analysis::WindCardHolds& card) {
  const analysis::WindCardRequest& rq = sheet.request;
  const base::CommandUnits& units = sheet.units;
  const std::size_t columns = 1 + rq.wind_speeds.size();
  std::string text = "\nWind Card (zero: " + base::format_fixed(rq.zero_distance, 0) + " " +
                     std::string(units.distance_label()) + ", " +
                     std::string(base::adjustment_label(rq.adjustment_unit));
  if (sheet.default_angle) {
    text += ", full-value crosswind)\n";
  } else {
    text += ") — wind angle " + base::format_number(card.angle_deg) +
            "° (wind-FROM: 0=head, 90=right, 180=tail, 270=left)\n";
  }
  text += box_rule(kTopRule, columns, kColumnWidth);
  text += "│Range (" + base::pad_left(units.distance_label(), 2) + ")";
  for (double speed : rq.wind_speeds) {
    text += "│" + base::pad_left(base::format_number(speed) + " " + std::string(units.speed_label()), 9) + " ";
  }
  text += "│\n";
  text += box_rule(kMiddleRule, columns, kColumnWidth);
  for (std::size_t r = 0; r < sheet.ranges.size(); ++r) {
    // ranges and each holds vector share the row index r; rows that has_row reports absent are
    // skipped, so a card can have fewer rows than the sweep.
    if (!card.has_row(r)) continue;
    text += "│" + table_cell(sheet.ranges[r], 9, 0) + " ";
    for (const auto& holds : card.holds_by_speed) text += "│" + table_cell(holds[r], 9, 1) + " ";
    text += "│\n";
  }
  text += box_rule(kBottomRule, columns, kColumnWidth);
  return text;
}

std::string card_csv(const WindCardSheet& sheet, const analysis::WindCardHolds& card, bool first_card) {
  const analysis::WindCardRequest& rq = sheet.request;
  const base::CommandUnits& units = sheet.units;
  std::string text;
  // The angle comment appears only for explicit angles; a blank line separates a card from the one
  // before it and never comes before the first.
  if (!sheet.default_angle) {
    if (!first_card) text += "\n";
    text += "# wind_angle=" + base::format_number(card.angle_deg) + "\n";
  }
  text += "range_" + std::string(units.distance_label());
  for (double speed : rq.wind_speeds) {
    text += ",wind_" + base::format_number(speed) + "_" + std::string(units.speed_label());
  }
  text += "\n";
  for (std::size_t r = 0; r < sheet.ranges.size(); ++r) {
    if (!card.has_row(r)) continue;
    text += table_number(sheet.ranges[r], 0);
    for (const auto& holds : card.holds_by_speed) {
      text += ',';
      text += table_csv_field(holds[r], 1);
    }
    text += "\n";
  }
  return text;
}

nlohmann::json card_json(const WindCardSheet& sheet, const analysis::WindCardHolds& card) {
  const analysis::WindCardRequest& rq = sheet.request;
  const base::CommandUnits& units = sheet.units;
  nlohmann::json data = nlohmann::json::array();
  for (std::size_t r = 0; r < sheet.ranges.size(); ++r) {
    if (!card.has_row(r)) continue;
    nlohmann::json row;
    row["range"] = sheet.ranges[r];
    for (std::size_t s = 0; s < rq.wind_speeds.size(); ++s) {
      const std::optional<double>& hold = card.holds_by_speed[s][r];
      // Row keys carry the speed but not its unit, which is given once in wind_unit; an absent
      // hold becomes null.
      row["wind_" + base::format_number(rq.wind_speeds[s])] = hold ? nlohmann::json(*hold) : nlohmann::json();
    }
    data.push_back(std::move(row));
  }
  nlohmann::json object;
  object["adjustment_unit"] = std::string(base::adjustment_label(rq.adjustment_unit));
  // Exactly one of crosswind and wind_angle is present, chosen by default_angle.
  if (sheet.default_angle) object["crosswind"] = "full-value (90°)";
  object["data"] = std::move(data);
  object["distance_unit"] = std::string(units.distance_label());
  if (!sheet.default_angle) object["wind_angle"] = card.angle_deg;
  object["wind_speeds"] = rq.wind_speeds;
  object["wind_unit"] = std::string(units.speed_label());
  object["zero_distance"] = rq.zero_distance;
  return object;
}

}  // namespace

std::string wind_card_report(const analysis::WindCardRequest& request, const analysis::WindCards& cards,
                             bool default_angle, base::OutputFormat output) {
  const WindCardSheet sheet{request, cards.ranges, base::CommandUnits(request.units), default_angle};
  std::string text;
  nlohmann::json json_cards = nlohmann::json::array();
  for (std::size_t a = 0; a < cards.cards.size(); ++a) {
    switch (output) {
      case base::OutputFormat::Json:
        json_cards.push_back(card_json(sheet, cards.cards[a]));
        break;
      case base::OutputFormat::Csv:
        text += card_csv(sheet, cards.cards[a], a == 0);
        break;
      // PDF is not refused here; it gets the same text as the table.
      case base::OutputFormat::Table:
      case base::OutputFormat::Pdf:
        text += card_text(sheet, cards.cards[a]);
        break;
    }
  }
  // One JSON document after the last card: none when a solve failed.
  if (output == base::OutputFormat::Json && !cards.failure) {
    // A single card is written as its own object rather than a one-element array; with several
    // cards, or none, the array itself is written.
    const nlohmann::json& document = json_cards.size() == 1 ? json_cards[0] : json_cards;
    text += base::json_io::write_pretty(document) + "\n";
  }
  return text;
}

CommandOutcome run_wind_card(WindCard&& args, base::UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::WindCard, table_input_options(args), system);
  if (!resolved) return base::Err(std::move(resolved).error());
  const TableInputs& in = *resolved;

  analysis::WindCardRequest request;
  request.wind_speeds = wind_speeds(args.wind_speeds);
  // Checked before the angles, so a bad speed list is reported even when --wind-angles is also
  // bad.
  if (request.wind_speeds.empty()) {
    return base::Err(ProgramError::own_message(
        "Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')"));
  }
  // --wind-angle wins over --wind-angles when both are given.
  if (args.wind_angle) {
    request.wind_angles = {*args.wind_angle};
  } else if (args.wind_angles) {
    auto angles = wind_angles(*args.wind_angles);
    if (!angles) return base::Err(ProgramError(angles.error()));
    request.wind_angles = std::move(angles).value();
  } else {
    request.wind_angles = {analysis::kWindCardDefaultAngleDeg};
  }
  // Derived from which options were given, not from the angle value, so an explicit --wind-angle
  // equal to the default still prints an angled card.
  const bool default_angle = !args.wind_angle && !args.wind_angles;

  request.drag_model = in.drag_model;
  request.shot = in.shot(args.humidity, args.altitude);
  request.zero_distance = args.zero_distance;
  request.end = args.end;
  request.step = args.step;
  request.adjustment_unit = args.adjustment_unit;
  request.units = system;

  auto ranges = table_ranges(args.start, args.end, args.step);
  if (!ranges) return base::Err(std::move(ranges).error());
  auto cards = analysis::solve_wind_cards(request, std::move(ranges).value());
  // A failure of the whole solve ends the command before anything is printed; a failure after some
  // cards comes back in cards->failure instead.
  if (!cards) return base::Err(engine_failure(cards.error()));
  // The cards before a failed solve stay printed, its error after them.
  write_report(base::standard_output(), args.output, wind_card_report(request, *cards, default_angle, args.output));
  // Returned only after the report, so the cards solved before the failure stay on standard output
  // and no path-end note is printed.
  if (cards->failure) return base::Err(engine_failure(*cards->failure));
  if (const std::optional<analysis::WindCardPathEnd>& nearest = cards->earliest_end) {
    const base::CommandUnits units(system);
    const std::string trajectory = "the trajectory in a " + base::format_number(nearest->speed) + " " +
                                   std::string(units.speed_label()) + " wind from " +
                                   base::format_number(nearest->angle_deg) + "°";
    base::standard_error() << path_end_note(trajectory, nearest->end, units, "holds beyond it are left out");
  }
  return 0;
}

}  // namespace orvane::commands
