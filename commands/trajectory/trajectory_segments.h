// Velocity BC segments, the custom drag curve and downrange wind segments
// of the `trajectory` command.
//
// --bc-segment "VMIN:VMAX:BC" (velocities in ft/s, or m/s under metric
// units, converted to ft/s) gives explicit bands; without them the bands of
// a BC correction table apply, else a saved profile's bands, and with
// --use-bc-segments and no bands the engine estimates them. --drag-table (else a saved profile's curve)
// replaces the drag model; with BC segments as well the curve wins and a
// warning says so. --wind-segment texts become the engine's wind segments.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "engine/wind.h"
#include "profiles/profile_store.h"

namespace orvane::commands {

// One "VMIN:VMAX:BC" text; every field must be a finite number, VMIN < VMAX
// and BC > 0.
base::Result<engine::BcSegment> parse_bc_segment(std::string_view text, base::UnitSystem units);

struct ResolvedBcSegments {
  std::optional<std::vector<engine::BcSegment>> segments;
  bool use_bc_segments = false;  // the effective switch
};

// Explicit --bc-segment texts, else the table segments, else the saved
// profile's bands, through resolve_velocity_bc_segments. The error is the
// first bad text's message.
base::Result<ResolvedBcSegments> resolve_trajectory_bc_segments(
    const std::vector<std::string>& bc_segment_texts,
    const std::optional<std::vector<engine::BcSegment>>& table_segments,
    const std::optional<profiles::ProfileData>& saved, bool use_bc_segments, base::DragModelArg drag_model,
    double bc, double diameter_m, double mass_kg, base::UnitSystem units);

// The custom drag curve: --drag-table, else the saved profile's curve. A
// bad deck or curve is the command's own stop ("Error: ...").
base::Result<std::optional<engine::DragTable>, ProgramError> resolve_trajectory_drag_table(
    const std::optional<std::filesystem::path>& drag_table_path,
    const std::optional<profiles::ProfileData>& saved, bool use_bc_segments);

// Every --wind-segment text, in order; the first error text ends the parse.
base::Result<std::vector<engine::WindSegment>> parse_wind_segments(const std::vector<std::string>& texts,
                                                     base::UnitSystem units);

}  // namespace orvane::commands
