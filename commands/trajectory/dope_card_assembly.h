// `trajectory --output pdf`: checks that a card can be made, assembles the
// card's header from the command's PDF metadata and configuration, builds the
// rows from the solve's samples, renders the PDF and writes it to the
// --output-file path. Success is reported on standard error; nothing goes to
// standard output.
//
// The card is written whole (base/atomic_file.h): a card in place of a
// regular file is renamed over it, so a failed write never leaves half a
// card or destroys an earlier one; through a symbolic link the file it
// points to gets the card and the link stays; a device or a named pipe is
// written in place, never replaced by a file. An earlier card the user may
// write in a directory the user may not change (read-only, or sticky with
// another user's card) cannot be replaced: it is truncated and written in
// place, and only there a failed write does not keep the earlier card.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "commands/command_handlers.h"
#include "commands/trajectory/pdf_dope_card.h"
#include "commands/trajectory/trajectory_run.h"
#include "engine/trajectory_result.h"

namespace orvane::commands {

// Density altitude in feet from the station pressure (inHg) and temperature (°F).
double dope_card_density_altitude_ft(double pressure_inhg, double temperature_f);

// The card's header record for a local solve.
pdf_dope_card::DopeCardConfig dope_card_config(const PdfMetadata& metadata,
                                               const TrajectoryConfig& config);

// The one font scale of the card from --font-scale and --font-preset: a
// scale other than 1.0 wins; else a known preset gives its scale; an unknown
// preset warns on standard error and gives 1.0. A scale that is not a finite
// number is refused.
base::Result<float, ProgramError> resolve_dope_card_font_scale(float font_scale,
                                                         const std::optional<std::string>& preset);

// The PDF step of the local trajectory run.
base::Result<void, ProgramError> write_dope_card(const TrajectoryConfig& config,
                                           const engine::TrajectoryResult& result);

}  // namespace orvane::commands
