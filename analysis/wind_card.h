// The wind drift card: the hold for the wind's drift at each range of a
// sweep, for several wind speeds, one card per wind angle.
//
// solve_wind_cards zeroes the rifle once at the zero distance in calm air,
// then solves one trajectory per wind angle and speed, out to 1.1 × the end
// of the sweep, and reads each at every swept range r itself, whatever the
// start and step. The hold at r is the drift there over r, in MIL or MOA,
// with the drift's sign (positive: dial right); a range below 1
// (command-line units) holds 0.
//
// A trajectory that does not reach r (it ends at the ground first, say)
// has no hold there. A range no speed of a card reaches has no row on that
// card. When any hold is left out past the end of its trajectory, the cards
// name the nearest such end, its wind and its reason, for the note the
// command prints.
//
// The solves are independent and may run on several threads; the cards are
// read back in order, and a failed solve ends them before its own card, so
// the cards are those of one thread. Errors: the zeroing's engine error;
// a solve's error ends the cards instead (WindCards::failure). The
// `wind-card` command prints the cards (commands/wind_card.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "base/result.h"
#include "base/value_enums.h"
#include "engine/cli_api.h"

namespace orvane::analysis {

inline constexpr double kWindCardDefaultAngleDeg = 90.0;

// Everything solve_wind_cards needs, in command-line units.
struct WindCardRequest {
  base::DragModelArg drag_model = base::DragModelArg::G1;
  std::vector<double> wind_speeds;  // mph or m/s, at least one
  std::vector<double> wind_angles;  // degrees, where the wind comes from; one card each
  TableShotInputs shot;
  double zero_distance = 0.0;
  double end = 0.0;   // of the sweep: the solves reach 1.1 × it
  double step = 0.0;  // of the sweep: the solves' sample interval
  base::AdjustmentUnit adjustment_unit = base::AdjustmentUnit::Mil;
  base::UnitSystem units = base::UnitSystem::Imperial;
};

// One card: its angle and, per speed, the hold at each range (none where
// the path does not reach).
struct WindCardHolds {
  double angle_deg = 0.0;
  std::vector<std::vector<std::optional<double>>> holds_by_speed;

  // A range no speed reaches gets no row.
  bool has_row(std::size_t range_index) const;
};

// The nearest end of a path that leaves a hold out, with its wind.
struct WindCardPathEnd {
  PathEnd end;
  double speed = 0.0;
  double angle_deg = 0.0;
};

struct WindCards {
  std::vector<double> ranges;        // as swept, command-line units
  std::vector<WindCardHolds> cards;  // in angle order, up to the first failed solve
  std::optional<engine::OrvaneError> failure;         // the failed solve that ended the cards
  std::optional<WindCardPathEnd> earliest_end;  // when no solve failed
};

base::Result<WindCards, engine::OrvaneError> solve_wind_cards(const WindCardRequest& request,
                                                              std::vector<double> ranges);

}  // namespace orvane::analysis
