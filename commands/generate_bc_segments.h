// The `generate-bc-segments` command: velocity bands, each with the BC that
// applies within it, estimated from one BC by the engine's BC segment
// estimator from the bullet's model name, drag-model text (passed on as
// typed), caliber (in) and weight (gr).
//
// The bands are estimated first, for every output format. Table: the inputs
// and one line per band, labelled in ft/s (imperial) or m/s (metric, ft/s ÷
// kFeetPerMetre); the caliber and weight lines always use inches and
// grains, and the model line is left out when the model text is empty. CSV
// and JSON give the bands in ft/s in both unit systems (JSON keys in byte
// order). PDF is refused with status 0.
#pragma once

#include "base/unit_factors.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {


CommandOutcome run_generate_bc_segments(GenerateBCSegments&& args, base::UnitSystem units);

}  // namespace orvane::commands
