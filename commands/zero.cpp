#include "commands/zero.h"

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/drag_helpers.h"
#include "commands/report_text.h"
#include "engine/cli_api.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

constexpr double kMoaPerDegree = 60.0;
// MOA per radian in the sight adjustment's slope term.
constexpr double kSightAdjustmentMoaPerRadian = 3437.75;

// The zero and what the report shows of it, SI units and angles.
struct ZeroSolution {
  double target_distance_m = 0.0;
  double target_height_m = 0.0;
  double sight_height_m = 0.0;
  double zero_angle_rad = 0.0;
  double max_ordinate_m = 0.0;
  double point_blank_range_m = 0.0;

  double degrees() const { return zero_angle_rad * base::kDegreesPerRadian; }
  double moa() const { return degrees() * kMoaPerDegree; }
  double mrad() const { return zero_angle_rad * base::kMilPerRadian; }
  double sight_adjustment_moa() const {
    return moa() + (target_height_m / target_distance_m) * -kSightAdjustmentMoaPerRadian;
  }
};

// "{:>8.N} {:3}" of a length in the report's unit.
std::string length_cell(double metres, int decimals, const base::CommandUnits& units) {
  return fixed_cell(units.distance_from_m(metres), 8, decimals) + ' ' + base::pad_right(units.distance_label(), 3);
}

void write_table(std::ostream& out, const ZeroSolution& zero, const base::CommandUnits& units) {
  // Metric shows the typed target distance and height: they are metres already.
  out << kFrameTop << "║          ZERO CALCULATION              ║\n" << kFrameSeparator;
  out << "║ Target Distance:   " << length_cell(zero.target_distance_m, 1, units) << "       ║\n";
  out << "║ Target Height:     " << length_cell(zero.target_height_m, 2, units) << "       ║\n";
  out << "║ Sight Height:      " << length_cell(zero.sight_height_m, 3, units) << "       ║\n";
  out << kFrameSeparator;
  out << "║ Zero Angle:        " << fixed_cell(zero.degrees(), 8, 4) << "°          ║\n";
  out << "║ Zero Angle (MOA):  " << fixed_cell(zero.moa(), 8, 2) << " MOA        ║\n";
  out << "║ Zero Angle (mrad): " << fixed_cell(zero.mrad(), 8, 2) << " mrad       ║\n";
  out << "║ Max Ordinate:      " << length_cell(zero.max_ordinate_m, 3, units) << "       ║\n";
  out << kFrameBottom;
}

void write_csv(std::ostream& out, const ZeroSolution& zero) {
  out << "metric,value,unit\n"
      << "zero_angle," << base::format_fixed(zero.degrees(), 4) << ",degrees\n"
      << "zero_angle_moa," << base::format_fixed(zero.moa(), 2) << ",MOA\n"
      << "zero_angle_mrad," << base::format_fixed(zero.mrad(), 2) << ",mrad\n"
      << "max_ordinate," << base::format_fixed(zero.max_ordinate_m, 3) << ",meters\n";
}

void write_json(std::ostream& out, const ZeroSolution& zero, const base::CommandUnits& units) {
  nlohmann::json json;  // members in byte order
  json["max_ordinate"] = units.distance_from_m(zero.max_ordinate_m);
  json["point_blank_range"] = units.distance_from_m(zero.point_blank_range_m);
  json["sight_adjustment_moa"] = zero.sight_adjustment_moa();
  json["units"] = std::string(units.system_name());
  json["zero_angle_degrees"] = zero.degrees();
  json["zero_angle_moa"] = zero.moa();
  json["zero_angle_mrad"] = zero.mrad();
  out << base::unfiltered(base::json_io::write_pretty(json)) << '\n';
}

}  // namespace

double point_blank_range_m(const engine::TrajectoryResult& path, double sight_height_m,
                           double target_height_m, double target_distance_m) {
  const double sight_line_slope = target_height_m / target_distance_m;
  // The last point within the band: its x and its height above the line.
  std::optional<std::pair<double, double>> within_before;
  for (const engine::TrajectoryPoint& point : path.points) {
    const double line_of_sight_m = sight_height_m + point.position.x * sight_line_slope;
    const double above_line_m = point.position.y - line_of_sight_m;
    if (above_line_m >= -kPointBlankToleranceM) {
      within_before = {point.position.x, above_line_m};
    } else if (within_before) {
      // The solver's points lie up to a whole integration step apart (metres
      // at rifle speeds), so the first point past the band can overstate the
      // range by that much: the crossing lies between it and the point
      // before, taken on the straight line through both.
      const auto [x_before, above_before_m] = *within_before;
      const double share =
          (above_before_m + kPointBlankToleranceM) / (above_before_m - above_line_m);
      const double crossing_m = x_before + (point.position.x - x_before) * share;
      // A height that is not a number gives no line to follow: the point
      // itself ends the range.
      return std::isfinite(crossing_m) ? crossing_m : point.position.x;
    }
  }
  return path.max_range;
}

CommandOutcome run_zero(Zero&& args, base::UnitSystem units) {
  auto temperature = profiles::UnitConverter::resolve_temperature(args.temperature, units);
  if (!temperature) return base::Err(ProgramError(temperature.error()));
  auto pressure = profiles::UnitConverter::resolve_pressure(args.pressure, units);
  if (!pressure) return base::Err(ProgramError(pressure.error()));

  const base::CommandUnits u(units);
  ZeroSolution zero;
  zero.target_distance_m = u.distance_m(args.target_distance);
  zero.target_height_m = u.distance_m(args.target_height);
  zero.sight_height_m = u.length_m(args.sight_height.value_or(u.default_sight_height()));

  engine::BallisticInputs inputs;
  inputs.bc_value = args.bc;
  inputs.bullet_mass = u.mass_kg(args.mass);
  inputs.muzzle_velocity = u.velocity_mps(args.velocity);
  inputs.bullet_diameter = u.length_m(args.diameter);
  inputs.sight_height = zero.sight_height_m;
  inputs.altitude = u.altitude_m(args.altitude);
  inputs.temperature = u.temperature_c(*temperature);
  inputs.pressure = u.pressure_hpa(*pressure);
  // Neither zeroing nor the solve reads this copy; it keeps the percentage.
  inputs.humidity = args.humidity;
  if (args.drag_table) {
    auto deck = read_drag_deck_for_command(*args.drag_table);
    if (!deck) return base::Err(std::move(deck).error());
    inputs.custom_drag_table = std::move(deck).value();
  }
  const engine::WindConditions calm{};
  const engine::AtmosphericConditions atmosphere{inputs.temperature, inputs.pressure, args.humidity,
                                         inputs.altitude};

  auto angle = engine::calculate_zero_angle_with_conditions(
      inputs, calm, atmosphere, zero.target_distance_m, zero.target_height_m + zero.sight_height_m);
  if (!angle) return base::Err(engine_failure(angle.error()));
  zero.zero_angle_rad = *angle;
  inputs.muzzle_angle = *angle;
  engine::TrajectorySolver solver =
      engine::TrajectorySolver::new_with_station_atmosphere_resolution(std::move(inputs), calm, atmosphere, false);
  solver.max_range = kZeroSolveRangeFactor * zero.target_distance_m;
  auto path = solver.solve();
  if (!path) return base::Err(engine_failure(path.error()));
  zero.max_ordinate_m = path->max_height;
  zero.point_blank_range_m = point_blank_range_m(*path, zero.sight_height_m, zero.target_height_m,
                                                 zero.target_distance_m);

  switch (args.output) {
    case base::OutputFormat::Table: write_table(base::standard_output(), zero, u); break;
    case base::OutputFormat::Csv: write_csv(base::standard_output(), zero); break;
    case base::OutputFormat::Json: write_json(base::standard_output(), zero, u); break;
    case base::OutputFormat::Pdf: return refuse_pdf_output("zero calculation.");
  }
  return 0;
}

}  // namespace orvane::commands
