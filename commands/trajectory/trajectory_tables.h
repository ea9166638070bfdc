// BC correction tables of the `trajectory` command: a BCCR file
// (--bc-table) and caliber-specific BC5D tables (--bc-table-dir, or
// downloaded with --bc-table-auto from --bc-table-url, --bc-table-refresh
// forcing a fresh copy; a download that fails only warns).
//
// The BCCR table, when it loads, corrects the BC at the muzzle velocity
// (BC × bc_adjustment × factor(mv)) and gives one segment per pair of
// neighbours of the ladder mv, 2700, 2500, …, 500 ft/s; it is looked up
// with the BC before adjustment, the weight in grains and the bullet length
// in inches. Otherwise the BC5D table of the bullet's caliber in the
// directory gives the segments (see bc_table_segments.h) and, when it gives
// any, the muzzle correction. The download, when asked for and no
// directory is given, runs whether or not the BCCR table loaded. A table that cannot be used only warns (BCCR)
// or leaves its trace in the segment report (BC5D); the command goes on
// without it. Every line goes to standard error.
//
// Bullet length for the lookups: the given length (command line, else the
// saved profile), else the profile row's BULLET_LENGTH or LENGTH when
// positive, else the solid-cylinder estimate, else 3.5 calibers; only the
// first two count as known.
#pragma once

#include <optional>
#include <vector>

#include "base/value_enums.h"
#include "commands/command_records.h"
#include "commands/trajectory/trajectory_inputs.h"
#include "engine/cli_api.h"

namespace orvane::commands {

struct TableCorrection {
  double bc = 0.0;               // the adjusted BC, times the muzzle factor when corrected
  std::optional<double> factor;  // the muzzle factor of an applied correction
  std::optional<std::vector<engine::BcSegment>> segments;  // the table's segments, never empty
};

TableCorrection apply_bc_tables(const Trajectory& args, const TrajectorySources& sources,
                                const ResolvedTrajectoryInputs& in, base::UnitSystem units);

}  // namespace orvane::commands
