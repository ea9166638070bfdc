// The `come-ups` command: the elevation holds of a zeroed rifle over a
// sweep of ranges.
//
// The rifle is zeroed in calm air at --zero-distance (with a saved
// profile's BC bands and drag curve) and one trajectory is solved in the
// given wind out to 1.1 × the end of the sweep; every swept range R reads
// the trajectory at R itself, whatever the start and step. The hold is the
// drop at R over R (0 below 1 yd or 1 m), in MIL or MOA; the come-up is the
// change from the previous printed row. A range the trajectory does not
// reach gets no row (none repeats another range's values); when one lies
// beyond its end, a note on standard error says where and why it ended.
// A value that rounds to zero prints unsigned in the table and CSV.
//
// Prints a framed text table (table and pdf), CSV or JSON (keys in byte
// order). A failed zeroing or solve ends the command with the engine's
// error before anything is printed.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_come_ups(ComeUps&& args, base::UnitSystem units);

}  // namespace orvane::commands
