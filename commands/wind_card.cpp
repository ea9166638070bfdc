#include "commands/wind_card.h"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "analysis/wind_card.h"
#include "base/std_streams.h"
#include "commands/drag_helpers.h"
#include "commands/dispatch_messages.h"
#include "commands/table_inputs.h"

namespace orvane::cli {
namespace {

constexpr double kLeastWindAngleDeg = 0.0;
constexpr double kGreatestWindAngleDeg = 360.0;

// The pieces of a comma-separated list, trimmed; empty pieces included.
std::vector<std::string_view> list_pieces(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
    pieces.push_back(trim_unicode_space(text.substr(start, end - start)));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

std::vector<double> wind_speeds(std::string_view text) {
  std::vector<double> speeds;
  for (std::string_view piece : list_pieces(text)) {
    if (auto speed = parse_number_text(piece)) speeds.push_back(*speed);
  }
  return speeds;
}

Result<std::vector<double>> wind_angles(std::string_view text) {
  std::vector<double> angles;
  for (std::string_view piece : list_pieces(text)) {
    const auto angle = parse_number_text(piece);
    if (!angle) return Err("--wind-angles contains an invalid number: '" + std::string(piece) + "'");
    if (!(*angle >= kLeastWindAngleDeg && *angle <= kGreatestWindAngleDeg)) {
      return Err("--wind-angles value '" + std::string(piece) + "' must be in [0, 360]");
    }
    angles.push_back(*angle);
  }
  return angles;
}

}  // namespace

CommandOutcome run_wind_card(WindCard&& args, UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::WindCard, table_input_options(args), system);
  if (!resolved) return Err(std::move(resolved).error());
  const TableInputs& in = *resolved;

  WindCardRequest request;
  request.wind_speeds = wind_speeds(args.wind_speeds);
  if (request.wind_speeds.empty()) {
    return Err(ProgramError::own_message(
        "Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')"));
  }
  if (args.wind_angle) {
    request.wind_angles = {*args.wind_angle};
  } else if (args.wind_angles) {
    auto angles = wind_angles(*args.wind_angles);
    if (!angles) return Err(ProgramError(angles.error()));
    request.wind_angles = std::move(angles).value();
  } else {
    request.wind_angles = {kWindCardDefaultAngleDeg};
    request.default_angle = true;
  }

  request.drag_model = in.drag_model;
  request.shot = in.shot(args.humidity, args.altitude);
  request.zero_distance = args.zero_distance;
  request.start = args.start;
  request.end = args.end;
  request.step = args.step;
  request.adjustment_unit = args.adjustment_unit;
  request.units = system;
  request.output = args.output;

  auto printed = handle_wind_card(request);
  if (printed) return 0;
  WindCardError error = std::move(printed).error();
  if (auto* engine = std::get_if<OrvaneError>(&error)) return Err(engine_failure(*engine));
  return Err(ProgramError(std::get<std::string>(error)));
}

}  // namespace orvane::cli
