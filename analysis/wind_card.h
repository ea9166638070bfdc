// The wind drift card: the hold for the wind's drift at each range of a
// sweep, for several wind speeds, one card per wind angle.
//
// handle_wind_card zeroes the rifle once at the zero distance in calm air,
// then solves one trajectory per wind angle and speed, out to 1.1 × the end
// of the sweep, and reads each at every swept range r itself, whatever the
// start and step. The hold at r is the drift there over r, in MIL or MOA,
// with the drift's sign (positive: dial right); a range below 1
// (command-line units) holds 0.
//
// A trajectory that does not reach r (it ends at the ground first, say)
// has no hold there: "-" in the table, an empty CSV field, null in JSON. A
// range no speed of a card reaches gets no row on that card. When any hold
// is left out past the end of its trajectory, one note on standard error
// (after the cards) names the nearest such end, its wind and its reason. A
// hold that rounds to zero prints unsigned ("0.0", never "-0.0") in the
// table and CSV; JSON writes the number.
//
// Cards print on standard output as text (table and pdf) and CSV as each is
// complete, or as one JSON document after the last. The solves are
// independent and may run on several threads; the cards are printed in
// order and a failed solve ends the run after the cards before its own, so
// the output is that of one thread. Errors: the zeroing's or a solve's
// engine error, or a sweep refused for an infinite --start or --end.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "analysis/table_shot.h"
#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::cli {

inline constexpr double kWindCardDefaultAngleDeg = 90.0;

// Everything handle_wind_card needs, in command-line units.
struct WindCardRequest {
  DragModelArg drag_model = DragModelArg::G1;
  std::vector<double> wind_speeds;  // mph or m/s, at least one
  std::vector<double> wind_angles;  // degrees, where the wind comes from; one card each
  bool default_angle = false;       // no angle option given: one full-value crosswind card
  TableShotInputs shot;
  double zero_distance = 0.0;
  double start = 0.0;
  double end = 0.0;
  double step = 0.0;
  AdjustmentUnit adjustment_unit = AdjustmentUnit::Mil;
  UnitSystem units = UnitSystem::Imperial;
  OutputFormat output = OutputFormat::Table;
};

// An engine error, or a message text.
using WindCardError = std::variant<OrvaneError, std::string>;

Result<void, WindCardError> handle_wind_card(const WindCardRequest& request);

}  // namespace orvane::cli
