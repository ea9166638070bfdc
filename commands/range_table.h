// The `range-table` command: drop, wind drift, velocity, energy and time of
// flight of a zeroed rifle over a sweep of ranges, in one constant wind.
//
// The rifle is zeroed in calm air at --zero-distance; two trajectories are
// solved out to 1.1 × the end of the sweep, one in the wind and one in calm
// air. Every swept range R reads both at R itself, whatever the start and
// step: drop, velocity, energy and time from the calm trajectory, wind
// drift from the wind trajectory, and the angles over R (0 below 1 yd or
// 1 m). A range the calm trajectory does not reach gets no row; where only
// the wind trajectory ends first (at the ground, say) the row stays and its
// two wind values are left out ("-" in the table, empty in CSV, null in
// JSON). Each trajectory that ends before a row it should fill adds one
// note on standard error saying where and why it ended. A value that
// rounds to zero prints unsigned in the table and CSV.
//
// Prints a framed text table (table and pdf), CSV or JSON (keys in byte
// order). A failed zeroing or solve ends the command with the engine's
// error before anything is printed.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_range_table(RangeTable&& args, base::UnitSystem units);

}  // namespace orvane::commands
