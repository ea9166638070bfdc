// The `wind-card` command: prepares the inputs of the wind drift card
// (analysis/wind_card.h) and runs it.
//
// After the shared input rule (commands/table_inputs.h; no BC bands or drag
// curve), --wind-speeds is split at every comma: each piece, trimmed, that
// reads as a number is a speed, the others are skipped; none at all ends
// with "Error: --wind-speeds must contain at least one valid number (e.g.,
// '5,10,15,20')". The angles: --wind-angle as given; else each piece of
// --wind-angles must read as a number in [0, 360] (the first that does not
// is the command's error); else one full-value crosswind card at 90°.
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_wind_card(WindCard&& args, UnitSystem units);

}  // namespace orvane::cli
