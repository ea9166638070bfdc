// Drag-model texts, custom drag decks, a saved profile's drag curve and BC
// bands, and the choice of velocity BC segments for a trajectory.
//
// Every number inside a text the command program parses itself (drag decks,
// --bc-segment, --powder-temp-curve, list options) follows one syntax,
// `parse_number_text`: an optional sign, digits with an optional decimal
// point and fraction (".5" and "5." allowed), an optional exponent; or inf,
// infinity, nan in any letter case. No inner blanks, separators or hex.
//
// A custom drag deck is a UTF-8 file of "mach,cd" lines; blank lines and
// lines starting with "#" are skipped, one header line is allowed before the
// first data row, and the columns go through DragTable::try_new. It is read
// whole through the guarded reader (base/whole_file.h): a named pipe or a
// device is refused at once, and so is a file larger than kMaxDragDeckBytes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "commands/command_handlers.h"
#include "engine/cli_api.h"
#include "engine/drag.h"
#include "profiles/profile_data.h"

namespace orvane::commands {

// ft/s per m/s of the velocity BC bands (--bc-segment under metric units, a
// saved profile's bands): 1/0.3048 to nine decimals. It has a name of its own
// because base/unit_factors.h names the rounder 3.28084 kFeetPerMetre, and
// in this namespace one name would silently take whichever value the
// includes happened to bring in.
inline constexpr double kBcBandFeetPerMetre = 3.280839895;

// A deck holds tens to thousands of lines; a file larger than this is
// not one.
inline constexpr std::size_t kMaxDragDeckBytes = 16 * 1024 * 1024;

// A number in the command program's own text syntax, or nothing.
std::optional<double> parse_number_text(std::string_view text);

// "G7" (after upper-casing) selects G7; every other text selects G1.
base::DragModelArg parse_drag_model_arg(std::string_view text);

// Reads and checks a custom drag deck; the error is the message to show.
base::Result<engine::DragTable> read_drag_deck(const std::filesystem::path& path);

// read_drag_deck for a handler: when the deck cannot be used, the command's
// own stop "Error: {message}".
base::Result<engine::DragTable, ProgramError> read_drag_deck_for_command(const std::filesystem::path& path);

// A saved drag curve's points, in stored order, through DragTable::try_new.
struct MachCdPoint {
  double mach = 0.0;
  double cd = 0.0;
};
base::Result<engine::DragTable> drag_table_from_points(std::span<const MachCdPoint> points);

// A saved BC band: the BC that applies from `velocity_mps` up to the next
// faster band.
struct VelocityBcBand {
  double bc = 0.0;
  double velocity_mps = 0.0;
};
// Bands sorted fastest first; the fastest reaches up to max(its own speed,
// 5000 ft/s) + 1 and the slowest down to 0. Velocities become ft/s.
std::vector<engine::BcSegment> bc_segments_from_bands(std::span<const VelocityBcBand> bands);

// A saved profile's drag curve and BC bands, through the two above.
base::Result<engine::DragTable> drag_table_from_profile(std::span<const profiles::ProfileDragPoint> curve);
std::vector<engine::BcSegment> bc_segments_from_profile(std::span<const profiles::ProfileBcSegment> bands);

// The BC segments handed to the engine: a copy of an explicit list (even an
// empty one); else, when segments are wanted, the engine's estimate for the
// bullet; else none.
std::optional<std::vector<engine::BcSegment>> resolve_velocity_bc_segments(
    const std::optional<std::vector<engine::BcSegment>>& explicit_segments, bool use_bc_segments,
    bool is_g7, double bc, double diameter_m, double mass_kg);

}  // namespace orvane::commands
