/*
 * Writes the framed text report of a solved trajectory. write_trajectory_table builds one
 * CommandUnits from the configured system and calls the section writers in a fixed order: summary
 * box, twist note, end-of-flight line, full point table, sampled table and charts. Each section
 * decides from the config, the engine result and the estimates whether it prints at all. All
 * values arrive in SI units and are converted only at output.
 */
#include "commands/trajectory/trajectory_table.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "base/command_units.h"
#include "base/text_format.h"
#include "base/unit_factors.h"
#include "commands/report_text.h"
#include "commands/trajectory/terminal_plot.h"

namespace orvane::commands {
namespace {

// Wraps a unit label for column headers, e.g. "m" becomes "(m)".
std::string column_label(std::string_view plain) { return base::concat({"(", plain, ")"}); }

// An assumed twist prints "assumed" whatever Sg is. Otherwise 0.9 gives UNSTABLE, 1.2 MARGINAL and
// 1.5 STABLE. Each result is eight characters, so the frame's right edge stays aligned.
std::string stability_status(double stability, bool twist_supplied) {
  if (!twist_supplied) return "assumed";
  if (stability < 1.0) return "UNSTABLE";
  if (stability < 1.5) return "MARGINAL";
  return "STABLE  ";
}

// Reads the minimum pitch damping coefficient: any positive value is UNSTABLE, -1.0 is MARGINAL,
// and -2.0 itself falls to STABLE because the test is strict.
std::string transonic_status(double min_pitch_damping) {
  if (min_pitch_damping > 0.0) return "UNSTABLE";
  if (min_pitch_damping > -2.0) return "MARGINAL";
  return "STABLE  ";
}

void write_summary(std::ostream& out, const engine::TrajectoryResult& result,
                   const TrajectoryEstimates& estimates, const base::CommandUnits& units) {
  // Labels are padded to three characters so rows keep the same width as the fixed frame lines.
  const std::string distance = base::pad_right(units.distance_label(), 3);
  const std::string velocity = base::pad_right(units.velocity_label(), 3);
  out << kFrameTop << "║         TRAJECTORY RESULTS             ║\n" << kFrameSeparator;
  out << "║ Max Range:         " << fixed_cell(units.distance_from_m(result.max_range), 8, 2) << ' ' << distance
      << "       ║\n";
  out << "║ Max Height:        " << fixed_cell(units.distance_from_m(result.max_height), 8, 2) << ' '
      << distance << "       ║\n";
  // A capped run never reached an impact, so the last velocity is shown as final velocity and the
  // energy row is dropped.
  if (estimates.stopped_by_time_cap) {
    out << "║ Final Velocity:    " << fixed_cell(units.velocity_from_mps(result.impact_velocity), 8, 2) << ' '
        << velocity << "       ║\n";
    out << "║ Time at Cap:       " << fixed_cell(result.time_of_flight, 8, 3) << " s          ║\n";
    out << "║ Impact:            No impact (cap)     ║\n";
  } else {
    out << "║ Time of Flight:    " << fixed_cell(result.time_of_flight, 8, 3) << " s          ║\n";
    out << "║ Impact Velocity:   " << fixed_cell(units.velocity_from_mps(result.impact_velocity), 8, 2) << ' '
        << velocity << "       ║\n";
    out << "║ Impact Energy:     " << fixed_cell(units.energy_from_j(result.impact_energy), 8, 2) << ' '
        << base::pad_right(units.energy_label(), 5) << "     ║\n";
  }
  // Zero means no estimate was computed, so the stability rows are skipped.
  if (estimates.stability > 0.0) {
    out << kFrameSeparator;
    out << "║ Stability (SG):    " << fixed_cell(estimates.stability, 8, 2) << "            ║\n";
    out << "║ Status:            "
        << base::pad_left(stability_status(estimates.stability, estimates.twist_supplied), 8)
        << "            ║\n";
  }
  // Drift below 0.1 mm is treated as none. The magnitude is printed and the sign only picks Right
  // or Left.
  if (std::fabs(estimates.spin_drift_m) > 0.0001) {
    out << kFrameSeparator;
    out << "║ Spin Drift:        " << fixed_cell(units.distance_from_m(std::fabs(estimates.spin_drift_m)), 8, 2)
        << ' ' << distance << "       ║\n";
    out << "║ Direction:         " << base::pad_left(estimates.spin_drift_m > 0.0 ? "Right" : "Left", 8)
        << "            ║\n";
  }
  // These rows appear only when the engine reported a pitch damping value. The entry Mach is shown
  // only when that is present too.
  if (result.min_pitch_damping) {
    out << kFrameSeparator;
    out << "║ Min Pitch Damping: " << fixed_cell(*result.min_pitch_damping, 8, 3) << "            ║\n";
    out << "║ Transonic Status:  " << base::pad_left(transonic_status(*result.min_pitch_damping), 8)
        << "            ║\n";
    if (result.transonic_mach) {
      out << "║ Entered at Mach:   " << fixed_cell(*result.transonic_mach, 8, 2) << "            ║\n";
    }
  }
  if (result.angular_state) {
    const auto& angular = *result.angular_state;
    out << kFrameSeparator << "║       Angular Motion Analysis          ║\n" << kFrameSeparator;
    out << "║ Final Pitch Angle: " << fixed_cell(angular.pitch_angle, 8, 4) << " rad        ║\n";
    out << "║ Final Yaw Angle:   " << fixed_cell(angular.yaw_angle, 8, 4) << " rad        ║\n";
    if (result.max_yaw_angle) {
      out << "║ Max Yaw Angle:     " << fixed_cell(*result.max_yaw_angle, 8, 4) << " rad        ║\n";
      // The same maximum yaw is repeated in degrees on an indented line.
      out << "║                   (" << fixed_cell(*result.max_yaw_angle * base::kDegreesPerRadian, 8, 2)
          << "°)          ║\n";
    }
    if (result.max_precession_angle) {
      out << "║ Max Precession:    " << fixed_cell(*result.max_precession_angle, 8, 4)
          << " rad        ║\n";
    }
    out << "║ Nutation Phase:    " << fixed_cell(angular.nutation_phase, 8, 2) << " rad        ║\n";
  }
  out << kFrameBottom;
}

void write_twist_note(std::ostream& out, const TrajectoryConfig& config,
                      const TrajectoryEstimates& estimates) {
  // The note appears only when the twist was assumed and an Sg was actually shown.
  if (estimates.twist_supplied || !(estimates.stability > 0.0)) return;
  const std::string twist =
      config.units == base::UnitSystem::Imperial
          ? "1:" + base::format_fixed(estimates.twist_inches, 1) + "\""
          : "1:" + base::format_fixed(estimates.twist_inches * base::kMillimetresPerInch, 1) + "mm";
  out << "note: twist rate not supplied; assumed " << twist
      << " for the stability/spin-drift estimate — Sg shown is not an evaluated stability "
         "verdict.\n";
}

void write_end_of_flight(std::ostream& out, const engine::TrajectoryResult& result,
                         const TrajectoryEstimates& estimates, const base::CommandUnits& units) {
  if (estimates.stopped_by_time_cap) {
    // The 100 s in this message matches the cap that stopped_by_time_cap tests for.
    out << "\nNo impact: integration reached the " << base::format_fixed(100.0, 0)
        << " s time cap (use a shorter --max-range or remove --ignore-ground-impact).\n";
    return;
  }
  // Only a flight that ended on the ground struck it: a flight that reached
  // the maximum range below the station height (--ignore-ground-impact)
  // did not.
  if (!result.points.empty() && result.termination == engine::TerminationReason::GroundThreshold) {
    // The strike distance is the last recorded point's downrange position, rounded to whole
    // display units.
    out << "\nBullet struck ground at "
        << base::format_fixed(units.distance_from_m(result.points.back().position.x), 0) << ' '
        << units.distance_label() << '\n';
  }
}

void write_points(std::ostream& out, const TrajectoryConfig& config,
                  const engine::TrajectoryResult& result, const TrajectoryEstimates& estimates,
                  const base::CommandUnits& units) {
  if (!config.full || result.points.empty()) return;
  // The ring column appears only for a moving target with a positive speed.
  const bool mover = estimates.target_speed_mps > 0.0;
  const bool moa = config.adjustment_unit == base::AdjustmentUnit::Moa;
  // Values are computed in mils. MOA output multiplies by 3.438, the number of MOA in one mil.
  const double ring_factor = moa ? 3.438 : 1.0;
  const std::string distance = base::pad_right(column_label(units.distance_label()), 5);
  const std::string velocity = base::pad_right(column_label(units.velocity_label()), 5);
  const std::string energy = base::pad_right(column_label(units.energy_label()), 5);

  out << "\nTrajectory Points:\n";
  if (mover) {
    out << "┌──────────┬──────────┬──────────┬──────────┬──────────┬──────────┐\n";
    out << "│ Time (s) │  X " << distance << " │  Y " << distance << " │ Vel" << velocity
        << " │Energy" << energy << "│ " << (moa ? "Ring(moa)" : "Ring(mil)") << "│\n";
    out << "├──────────┼──────────┼──────────┼──────────┼──────────┼──────────┤\n";
  } else {
    out << "┌──────────┬──────────┬──────────┬──────────┬──────────┐\n";
    out << "│ Time (s) │  X " << distance << " │  Y " << distance << " │ Vel" << velocity
        << " │Energy" << energy << "│\n";
    out << "├──────────┼──────────┼──────────┼──────────┼──────────┤\n";
  }
  const std::size_t count = result.points.size();
  // Thins long tables to about twenty rows. With 1000 points the stride is 50, so rows 0, 50, …,
  // 950 print plus the final row 999, which always prints.
  const std::size_t stride = count < 21 ? 1 : count / 20;
  for (std::size_t i = 0; i < count; ++i) {
    if (i % stride != 0 && i != count - 1) continue;
    const engine::TrajectoryPoint& point = result.points[i];
    out << "│ " << fixed_cell(point.time, 8, 3) << " │ " << fixed_cell(units.distance_from_m(point.position.x), 8, 2)
        << " │ " << fixed_cell(units.distance_from_m(point.position.y), 8, 2) << " │ "
        << fixed_cell(units.velocity_from_mps(point.velocity_magnitude), 8, 2) << " │ "
        << fixed_cell(units.energy_from_j(point.kinetic_energy), 8, 2) << " │";
    if (mover) {
      const std::string ring =
          point.position.x > 0.0
              ? fixed_cell(estimates.target_speed_mps * point.time / point.position.x * 1000.0 *
                         ring_factor,
                     8, 2)
              : base::pad_left("-", 8);
      out << ' ' << ring << " │";
    }
    out << '\n';
  }
  if (mover) {
    out << "└──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘\n";
  } else {
    out << "└──────────┴──────────┴──────────┴──────────┴──────────┘\n";
  }
}

// Joins flag names with commas, e.g. ZeroCrossing then Apex gives "Zero,Apex". A sample with no
// flags shows "-".
std::string flag_names(const std::vector<engine::SampleFlag>& flags) {
  if (flags.empty()) return "-";
  std::string names;
  for (engine::SampleFlag flag : flags) {
    if (!names.empty()) names += ',';
    switch (flag) {
      case engine::SampleFlag::ZeroCrossing: names += "Zero"; break;
      case engine::SampleFlag::MachTransition: names += "Mach"; break;
      case engine::SampleFlag::Apex: names += "Apex"; break;
    }
  }
  return names;
}

void write_samples(std::ostream& out, const TrajectoryConfig& config,
                   const engine::TrajectoryResult& result, const base::CommandUnits& units) {
  // Nothing prints when sampling was off or produced no samples.
  if (!result.sampled_points || result.sampled_points->empty()) return;
  const std::string distance = base::pad_right(column_label(units.distance_label()), 4);
  const std::string drop = base::pad_right(column_label(units.drop_label()), 4);
  const std::string velocity = base::pad_right(column_label(units.velocity_label()), 5);
  // The interval is converted from metres and rounded to a whole number for the heading.
  out << "\nSampled Trajectory (every " << base::format_fixed(units.distance_from_m(config.sample_interval), 0)
      << ' ' << units.distance_label() << ")\n";
  out << "┌──────────┬──────────┬──────────┬──────────┬──────────┐\n";
  // Drift shares the drop column label because both are small offsets converted with drop_from_m.
  out << "│ Dist" << distance << " │ Drop" << drop << " │Drift" << drop << " │ Vel" << velocity
      << " │  Flags   │\n";
  out << "├──────────┼──────────┼──────────┼──────────┼──────────┤\n";
  for (const engine::TrajectorySample& sample : *result.sampled_points) {
    out << "│ " << fixed_cell(units.distance_from_m(sample.distance_m), 8, 1) << " │ "
        << fixed_cell(units.drop_from_m(sample.drop_m), 8, 2) << " │ "
        << fixed_cell(units.drop_from_m(sample.wind_drift_m), 8, 2)
        << " │ " << fixed_cell(units.velocity_from_mps(sample.velocity_mps), 8, 1) << " │ "
        << base::pad_right(flag_names(sample.flags), 8) << " │\n";
  }
  out << "└──────────┴──────────┴──────────┴──────────┴──────────┘\n";
}

void write_chart(std::ostream& out, std::string_view heading, std::string name,
                 const std::vector<std::pair<double, double>>& points, base::PlotStyle style) {
  // Each chart holds one series. Every style other than Ascii draws with Braille cells.
  const terminal_plot::ChartSeries series{std::move(name), points};
  const auto canvas = style == base::PlotStyle::Ascii ? terminal_plot::CanvasStyle::Ascii
                                                : terminal_plot::CanvasStyle::Braille;
  out << '\n' << heading << '\n'
      << terminal_plot::render_chart(std::span<const terminal_plot::ChartSeries>(&series, 1), canvas)
      << '\n';
}

void write_charts(std::ostream& out, const TrajectoryConfig& config,
                  const engine::TrajectoryResult& result, const base::CommandUnits& units) {
  // Charts need a plot style and at least one point.
  if (!config.plot || result.points.empty()) return;
  std::vector<std::pair<double, double>> drop;
  std::vector<std::pair<double, double>> drift;
  drop.reserve(result.points.size());
  drift.reserve(result.points.size());
  for (const engine::TrajectoryPoint& point : result.points) {
    const double range = units.distance_from_m(point.position.x);
    // Both charts use distance units on both axes: height from position.y and lateral drift from
    // position.z, each plotted against downrange x.
    drop.emplace_back(range, units.distance_from_m(point.position.y));
    drift.emplace_back(range, units.distance_from_m(point.position.z));
  }
  const std::string label(units.distance_label());
  write_chart(out, "Drop vs Range:", "drop (" + label + ")", drop, *config.plot);
  write_chart(out, "Lateral Drift vs Range:", "drift (" + label + ")", drift, *config.plot);
}

}  // namespace

void write_trajectory_table(std::ostream& out, const TrajectoryConfig& config,
                            const engine::TrajectoryResult& result,
                            const TrajectoryEstimates& estimates) {
  // The section order is the report's layout. The summary must come first because the twist note
  // and end-of-flight line refer to its values.
  const base::CommandUnits units(config.units);
  write_summary(out, result, estimates, units);
  write_twist_note(out, config, estimates);
  write_end_of_flight(out, result, estimates, units);
  write_points(out, config, result, estimates, units);
  write_samples(out, config, result, units);
  write_charts(out, config, result, units);
}

}  // namespace orvane::commands
