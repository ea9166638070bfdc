// The `lead` command: prepares the inputs of the moving-target lead table
// (analysis/lead_table.h), solves its rows and prints them.
//
// The projectile, sight, atmosphere and drag model come from the shared
// input rule (commands/table_inputs.h), with a saved profile's BC bands and
// drag curve. The powder model: --powder-temp is passed in °C and, as
// entered, as the reference temperature of the linear model (70 °F or
// 21.1 °C when absent); the sensitivity defaults to 1.0 ft/s per °F or
// 0.54864 m/s per °C; --powder-temp-curve is parsed (its error ends the
// command before the table). Then the sweep of --start, --end and --step
// (commands/table_inputs.h; an infinite bound is the command's error).
//
// The table goes to standard output after the whole sweep: text (table and
// pdf), CSV (no quoting) or JSON (keys in byte order). A row whose intercept
// cannot be computed shows its LeadError in place of its numbers.
#pragma once

#include <span>
#include <string>

#include "analysis/lead_table.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"

namespace orvane::commands {

CommandOutcome run_lead(Lead&& args, base::UnitSystem units);

// The table of the solved rows in `args.output`'s form, as the command
// prints it.
std::string lead_report(const Lead& args, base::UnitSystem units, std::span<const analysis::LeadRow> rows);

}  // namespace orvane::commands
