// The `lead` command: prepares the inputs of the moving-target lead table
// (analysis/lead_table.h) and runs it.
//
// The projectile, sight, atmosphere and drag model come from the shared
// input rule (commands/table_inputs.h), with a saved profile's BC bands and
// drag curve. The powder model: --powder-temp is passed in °C and, as
// entered, as the reference temperature of the linear model (70 °F or
// 21.1 °C when absent); the sensitivity defaults to 1.0 ft/s per °F or
// 0.54864 m/s per °C; --powder-temp-curve is parsed (its error ends the
// command before the table).
#pragma once

#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::cli {

CommandOutcome run_lead(Lead&& args, UnitSystem units);

}  // namespace orvane::cli
