// The `range-table` command: drop, wind drift, velocity, energy and time of
// flight of a zeroed rifle over a sweep of ranges, in one constant wind.
//
// The rifle is zeroed in calm air at --zero-distance; two trajectories are
// solved out to 1.1 × the end of the sweep with a sample every step, one in
// the wind and one in calm air, on the same sample grid. Each swept range R
// reads the calm sample nearest to it (no row when that is 1.5 steps or
// more away) for drop, velocity, energy and time, and the wind drift of the
// wind trajectory at that same sample's distance. When the wind trajectory
// ends before that distance (at the ground, say) the row is left out too:
// the drift of another range would be printed under R otherwise. The angles
// are taken over the sample's own distance (0 below 1 yd or 1 m).
//
// Prints a framed text table (table and pdf), CSV or JSON (keys in byte
// order). A failed zeroing or solve ends the command with the engine's
// error before anything is printed.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_range_table(RangeTable&& args, UnitSystem units);

}  // namespace orvane::cli
