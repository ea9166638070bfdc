// The `wind-card` command: prepares the inputs of the wind drift card
// (analysis/wind_card.h), solves the cards and prints them.
//
// After the shared input rule (commands/table_inputs.h; no BC bands or drag
// curve), --wind-speeds is split at every comma: each piece, trimmed, that
// reads as a number is a speed, the others are skipped; none at all ends
// with "Error: --wind-speeds must contain at least one valid number (e.g.,
// '5,10,15,20')". The angles: --wind-angle as given; else each piece of
// --wind-angles must read as a number in [0, 360] (the first that does not
// is the command's error); else one full-value crosswind card at 90°. Then
// the sweep of --start, --end and --step (commands/table_inputs.h; an
// infinite bound is the command's error).
//
// The cards print on standard output as text (table and pdf) or CSV, one
// after another, or as one JSON document: a card per angle, or the single
// card itself. A hold the trajectory does not reach is "-" in the table, an
// empty CSV field, null in JSON; a hold that rounds to zero prints unsigned
// ("0.0", never "-0.0") in the table and CSV; JSON writes the number. When
// a hold is left out past the end of its trajectory, one note on standard
// error after the cards names the nearest such end. A failed solve ends the
// command with the engine's error after the cards before its own (and no
// JSON document).
#pragma once

#include <string>

#include "analysis/wind_card.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_wind_card(WindCard&& args, base::UnitSystem units);

// The solved cards in `output`'s form, as the command prints them on
// standard output; `default_angle` (no angle option given) makes the single
// card a full-value crosswind card.
std::string wind_card_report(const analysis::WindCardRequest& request, const analysis::WindCards& cards,
                             bool default_angle, base::OutputFormat output);

}  // namespace orvane::commands
