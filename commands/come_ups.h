// The `come-ups` command: the elevation holds of a zeroed rifle over a
// sweep of ranges.
//
// The rifle is zeroed in calm air at --zero-distance (with a saved
// profile's BC bands and drag curve), one trajectory is solved in the given
// wind out to 1.1 × the end of the sweep with a sample every step, and each
// swept range R reads the sample nearest to it. A range with no sample
// within 1.5 steps gets no row. The hold is the sample's drop over the
// sample's own distance (0 below 1 yd or 1 m), in MIL or MOA; the come-up is
// the change from the previous printed row. The row is labelled with R.
//
// Prints a framed text table (table and pdf), CSV or JSON (keys in byte
// order). A failed zeroing or solve ends the command with the engine's
// error before anything is printed.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_come_ups(ComeUps&& args, UnitSystem units);

}  // namespace orvane::cli
