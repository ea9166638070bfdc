/*
 * Chooses the ballistic-coefficient correction for the trajectory command. describe_shot converts
 * the resolved inputs once into grains, inches and ft/s, and apply_bc_tables then tries the BCCR
 * file named by --bc-table before the caliber's BC5D table. Either correction yields the adjusted
 * BC times its muzzle factor, that factor and its velocity segments. With no usable table only the
 * adjusted BC comes back. Load, segment and muzzle-factor lines are written to standard error as
 * each table is used.
 */
#include "commands/trajectory/trajectory_tables.h"

#include <string>
#include <string_view>

#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "base/whole_file.h"
#include "commands/bc_table_segments.h"
#include "commands/online_support.h"
#include "engine/bc_table.h"
#include "engine/bc_table_5d.h"

namespace orvane::commands {
namespace {

// The shot as the tables are asked about it, in grains, inches and ft/s.
struct TableShot {
  std::string_view drag_type;  // "G1" or "G7"
  double bc = 0.0;             // before the adjustment
  double adjusted_bc = 0.0;
  double weight_gr = 0.0;
  double caliber_in = 0.0;
  double muzzle_velocity_fps = 0.0;
  double length_in = 0.0;
  bool length_known = false;
};

TableShot describe_shot(const TrajectorySources& sources, const ResolvedTrajectoryInputs& in,
                        base::UnitSystem units) {
  const base::CommandUnits u(units);
  TableShot shot;
  shot.drag_type = in.drag_model == base::DragModelArg::G7 ? "G7" : "G1";
  shot.bc = in.bc;
  // The adjustment multiplies rather than adds: BC 0.500 with bc_adjustment 1.02 gives 0.510.
  shot.adjusted_bc = in.bc * in.bc_adjustment;
  shot.weight_gr = u.mass_gr(in.mass);
  shot.caliber_in = u.length_in(in.diameter);
  // The velocity adjustment is added in the command's units before conversion, so the lookups see
  // the adjusted muzzle velocity.
  shot.muzzle_velocity_fps = u.velocity_fps(in.velocity + in.velocity_adjustment);
  // The row value is converted with the command's length unit like the given length; the 0.0
  // default stands for an absent column and fails the positivity test below.
  const double row_length = profiles::csv_get_f64(sources.profile_row, {"BULLET_LENGTH", "LENGTH"}, 0.0);
  // The given length wins over the profile row; only these two branches mark the length known.
  if (in.bullet_length) {
    shot.length_in = u.length_in(*in.bullet_length);
    shot.length_known = true;
  } else if (row_length > 0.0) {
    shot.length_in = u.length_in(row_length);
    shot.length_known = true;
  } else {
    // Estimated from caliber and weight; length_known stays false, which the BC5D request passes
    // on as length_from_user.
    shot.length_in = estimated_bullet_length_in(shot.caliber_in, shot.weight_gr);
  }
  return shot;
}

// The BCCR table of --bc-table; nothing when it does not load (after the
// warning).
std::optional<TableCorrection> correct_by_bc_table(const std::filesystem::path& path,
                                                   const TableShot& shot) {
  auto table = engine::bc_table::BcCorrectionTable::load(path);
  if (!table) {
    // The user named the file: a failure to read it says which.
    engine::bc_table::BcTableError error = std::move(table).error();
    // Only I/O errors get the path folded into their text; other kinds are shown as the loader
    // reported them.
    if (error.kind == engine::bc_table::BcTableError::Kind::Io)
      error.io_text = base::io::error_naming_file(path, error.io_text);
    base::standard_error() << "Warning: Failed to load BC table: " << error.display()
                     << "\n         Continuing without BC correction table.\n";
    return std::nullopt;
  }
  const auto factor = [&](double velocity_fps) {
    // The BCCR lookup is keyed by the unadjusted BC, while the segments and the final BC below
    // start from the adjusted one.
    return table->lookup(shot.drag_type, shot.bc, shot.weight_gr, shot.length_in, velocity_fps);
  };
  std::vector<engine::BcSegment> segments = ladder_segments(
      velocity_ladder(kBcTableLadderFps, shot.muzzle_velocity_fps), shot.adjusted_bc, factor);
  // The muzzle factor is looked up on its own, apart from the ladder, because it sets the returned
  // BC.
  const double muzzle_factor = factor(shot.muzzle_velocity_fps);

  std::ostream& err = base::standard_error();
  err << "BC Table: Loaded " << path.string() << " (v" << table->version << ", "
      << table->dimensions_str() << ")\n";
  err << "BC Table: Generated " << segments.size() << " velocity-dependent BC segments\n";
  err << "BC Table: Muzzle correction=" << base::format_fixed(muzzle_factor, 4)
      << " for BC=" << base::format_fixed(shot.bc, 3) << " " << shot.drag_type << " "
      << base::format_number(shot.weight_gr) << "gr " << base::format_fixed(shot.length_in, 3) << "\" @ "
      << base::format_fixed(shot.muzzle_velocity_fps, 0) << "fps\n";
  if (!segments.empty()) {
    err << "BC Table: BC range " << segment_bc_range_text(segments)
        << " across velocity envelope\n";
  }

  TableCorrection correction;
  // For example an adjusted BC of 0.510 with a muzzle factor of 0.98 gives 0.4998.
  correction.bc = shot.adjusted_bc * muzzle_factor;
  correction.factor = muzzle_factor;
  // An empty segment list is left as nullopt, so a present segments field is never empty.
  if (!segments.empty()) correction.segments = std::move(segments);
  return correction;
}

// The BC5D table of the shot's caliber; nothing when it gives no segments.
std::optional<TableCorrection> correct_by_bc5d_table(const Bc5dSource& source, const TableShot& shot,
                                                     bool print_ladder, base::UnitSystem units) {
  engine::bc_table_5d::Bc5dTableManager manager = bc5d_manager(source, shot.caliber_in);
  std::ostream& err = base::standard_error();
  // A table missing for this caliber prints no load line, yet segment generation still runs and
  // its report records what happened.
  if (auto table = manager.get_table(shot.caliber_in)) {
    const engine::bc_table_5d::Bc5dTable& found = **table;
    err << "BC5D Table: Loaded caliber " << base::format_fixed(found.caliber, 3) << " (v" << found.version
        << ", API " << found.label << ", " << found.dimensions_str() << ")\n";
  }
  Bc5dSegmentRequest request;
  request.drag_type = shot.drag_type;
  request.caliber_in = shot.caliber_in;
  // Unlike the BCCR lookup, BC5D is asked with the BC after adjustment.
  request.bc = shot.adjusted_bc;
  request.weight_gr = shot.weight_gr;
  request.muzzle_velocity_fps = shot.muzzle_velocity_fps;
  request.bullet_length_in = shot.length_in;
  request.length_from_user = shot.length_known;
  // ladder_units is set only with --print-bc-segments; left empty, no ladder is requested in the
  // report.
  if (print_ladder) request.ladder_units = units;
  Bc5dSegments generated = generate_bc5d_segments(manager, request);
  err << generated.report;
  // No segments means no BC5D correction at all; the caller then falls back to the uncorrected BC.
  if (!generated.segments) return std::nullopt;

  auto muzzle = manager.lookup(shot.caliber_in, shot.drag_type, shot.weight_gr, shot.adjusted_bc,
                               shot.muzzle_velocity_fps, shot.muzzle_velocity_fps);
  // A failed muzzle lookup falls back to the neutral multiplier, so the segments still apply.
  const double muzzle_factor = muzzle ? *muzzle : engine::bc_table_5d::kNeutralMultiplier;
  err << "BC5D Table: Muzzle correction=" << base::format_fixed(muzzle_factor, 4)
      << " for BC=" << base::format_fixed(shot.adjusted_bc, 3) << " " << shot.drag_type << " "
      << base::format_number(shot.weight_gr) << "gr @ " << base::format_fixed(shot.muzzle_velocity_fps, 0)
      << "fps\n";
  TableCorrection correction;
  correction.bc = shot.adjusted_bc * muzzle_factor;
  correction.factor = muzzle_factor;
  correction.segments = std::move(generated.segments);
  return correction;
}

}  // namespace

TableCorrection apply_bc_tables(const Trajectory& args, const TrajectorySources& sources,
                                const ResolvedTrajectoryInputs& in, base::UnitSystem units) {
  const TableShot shot = describe_shot(sources, in, units);
  std::optional<TableCorrection> by_bc_table;
  // Without --bc-table the BCCR branch is skipped and only BC5D can correct.
  if (args.bc_table) by_bc_table = correct_by_bc_table(*args.bc_table, shot);
  // The download runs whether or not the BCCR table loaded; its table is
  // only used when that one did not.
  const std::optional<Bc5dSource> bc5d = bc5d_source(args.bc_table_dir, args.bc_table_auto, args.bc_table_url,
                                                     args.bc_table_refresh, shot.caliber_in);
  // A loaded BCCR table takes precedence even when a BC5D source was also resolved.
  if (by_bc_table) return std::move(*by_bc_table);
  if (bc5d) {
    if (auto correction = correct_by_bc5d_table(*bc5d, shot, args.print_bc_segments, units)) {
      return std::move(*correction);
    }
  }
  // The uncorrected result keeps factor and segments empty, so callers can tell no table was
  // applied.
  TableCorrection none;
  none.bc = shot.adjusted_bc;
  return none;
}

}  // namespace orvane::commands
