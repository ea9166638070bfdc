/*
 * Renders a solved trajectory as JSON or CSV for machine reading. trajectory_json_text builds an
 * insertion-ordered JSON document from the result and the TrajectoryEstimates, adding one object
 * per engine point through json_point only under --full; write_trajectory_json prints that text.
 * write_trajectory_csv picks one of three layouts: a metric,value,unit summary without --full,
 * every engine point with --full, or the fixed-interval samples when the result carries them.
 * Distances, velocities and energies pass through CommandUnits into the command's display units.
 * Time stays in seconds, and the stability coefficient stays unitless.
 */
#include "commands/trajectory/trajectory_output.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"

namespace orvane::commands {
namespace {

// Spin drift of 0.1 mm or less counts as none: the CSV summary leaves out its row and the JSON
// writes null.
constexpr double kSpinDriftThresholdM = 0.0001;

// These texts describe the output frame, which swaps the engine's axes: output x is the engine's
// position.z and output z is the engine's position.x.
constexpr std::string_view kLateralAxis =
    "lateral offset from the muzzle's initial aiming direction; positive means to the shooter's "
    "right (e.g. a crosswind FROM the left, --wind-direction 270, drifts x positive; FROM the "
    "right, --wind-direction 90, drifts x negative). Zero at the muzzle.";
constexpr std::string_view kHeightAxis =
    "height above the ground in the world frame; positive means up. Starts near bore height and "
    "reaches 0 at ground impact. This is NOT height above the line of sight (compare solve-json "
    "v1's LOS-relative drop_m).";
constexpr std::string_view kDownrangeAxis =
    "downrange distance from the muzzle; zero at the muzzle, always increasing.";

nlohmann::ordered_json json_point(const engine::TrajectoryPoint& point, const base::CommandUnits& units,
                                  double target_speed_mps) {
  nlohmann::ordered_json json;
  json["time"] = point.time;
  // The engine's position.z becomes output x, its y stays y, and its position.x becomes output z,
  // matching kLateralAxis, kHeightAxis and kDownrangeAxis.
  json["x"] = units.distance_from_m(point.position.z);
  json["y"] = units.distance_from_m(point.position.y);
  json["z"] = units.distance_from_m(point.position.x);
  json["velocity"] = units.velocity_from_mps(point.velocity_magnitude);
  json["energy"] = units.energy_from_j(point.kinetic_energy);
  // Only a moving target adds these keys. The lead is speed × time and stays in metres whatever
  // the units: 3 m/s after 0.5 s gives 1.5 m.
  if (target_speed_mps > 0.0) {
    json["mover_ring_m"] = target_speed_mps * point.time;
    // Mils are lead ÷ downrange distance × 1000, so 1.5 m at 500 m gives 3 mil. A point at zero or
    // negative downrange gets no mil key, since the ratio has no meaning there.
    if (point.position.x > 0.0) {
      json["mover_ring_mil"] = target_speed_mps * point.time / point.position.x * 1000.0;
    }
  }
  return json;
}

void write_csv_summary(std::ostream& out, const engine::TrajectoryResult& result,
                       const TrajectoryEstimates& estimates, const base::CommandUnits& units) {
  out << "metric,value,unit\n";
  out << "max_range," << base::format_fixed(units.distance_from_m(result.max_range), 2) << ','
      << units.distance_label() << '\n';
  out << "max_height," << base::format_fixed(units.distance_from_m(result.max_height), 2) << ','
      << units.distance_label() << '\n';
  // Time of flight is written in seconds with four decimals and is never converted.
  out << "time_of_flight," << base::format_fixed(result.time_of_flight, 4) << ",s\n";
  out << "impact_velocity," << base::format_fixed(units.velocity_from_mps(result.impact_velocity), 2) << ','
      << units.velocity_label() << '\n';
  out << "impact_energy," << base::format_fixed(units.energy_from_j(result.impact_energy), 2) << ','
      << units.energy_label() << '\n';
  // A stability of zero (or less) is what the estimate gives when it cannot be made, so the row is
  // left out; when present, its unit cell is empty.
  if (estimates.stability > 0.0) {
    out << "stability_coefficient," << base::format_fixed(estimates.stability, 2) << ",\n";
  }
  if (std::fabs(estimates.spin_drift_m) > kSpinDriftThresholdM) {
    out << "spin_drift," << base::format_fixed(units.distance_from_m(estimates.spin_drift_m), 4) << ','
        << units.distance_label() << '\n';
  }
}

void write_csv_points(std::ostream& out, const engine::TrajectoryResult& result,
                      const TrajectoryEstimates& estimates, const base::CommandUnits& units) {
  // A moving target adds a ring_mil column. At zero downrange its cell is left empty, but the
  // comma is still written, so every row keeps the same number of columns.
  const bool mover = estimates.target_speed_mps > 0.0;
  const std::string_view distance = units.distance_label();
  out << "time_s,x_" << distance << ",y_" << distance << ",z_" << distance << ",velocity_"
      << units.velocity_label() << ",energy_" << units.energy_label() << (mover ? ",ring_mil" : "")
      << '\n';
  for (const engine::TrajectoryPoint& point : result.points) {
    // The columns follow the JSON frame: x from the engine's position.z and z from its position.x.
    out << base::format_fixed(point.time, 4) << ',' << base::format_fixed(units.distance_from_m(point.position.z), 2)
        << ',' << base::format_fixed(units.distance_from_m(point.position.y), 2) << ','
        << base::format_fixed(units.distance_from_m(point.position.x), 2) << ','
        << base::format_fixed(units.velocity_from_mps(point.velocity_magnitude), 2) << ','
        << base::format_fixed(units.energy_from_j(point.kinetic_energy), 2);
    if (mover) {
      out << ',';
      if (point.position.x > 0.0) {
        out << base::format_fixed(estimates.target_speed_mps * point.time / point.position.x * 1000.0, 3);
      }
    }
    out << '\n';
  }
}

// Drop and drift use drop_label and drop_from_m, which can differ from the distance column's unit.
void write_csv_samples(std::ostream& out, const std::vector<engine::TrajectorySample>& samples,
                       const TrajectoryEstimates& estimates, const base::CommandUnits& units) {
  const bool mover = estimates.target_speed_mps > 0.0;
  out << "distance_" << units.distance_label() << ",drop_" << units.drop_label() << ",drift_"
      << units.drop_label() << ",velocity_" << units.velocity_label() << ",energy_"
      << units.energy_label() << ",time_s" << (mover ? ",ring_mil" : "") << '\n';
  for (const engine::TrajectorySample& sample : samples) {
    out << base::format_fixed(units.distance_from_m(sample.distance_m), 2) << ','
        << base::format_fixed(units.drop_from_m(sample.drop_m), 2) << ','
        << base::format_fixed(units.drop_from_m(sample.wind_drift_m), 2) << ','
        << base::format_fixed(units.velocity_from_mps(sample.velocity_mps), 2) << ','
        << base::format_fixed(units.energy_from_j(sample.energy_j), 2) << ',' << base::format_fixed(sample.time_s, 4);
    if (mover) {
      out << ',';
      // This uses the same mil rule as write_csv_points, keyed on the sample's distance instead of
      // the engine's downrange coordinate.
      if (sample.distance_m > 0.0) {
        out << base::format_fixed(estimates.target_speed_mps * sample.time_s / sample.distance_m * 1000.0,
                            3);
      }
    }
    out << '\n';
  }
}

}  // namespace

std::string trajectory_json_text(const TrajectoryConfig& config,
                                 const engine::TrajectoryResult& result,
                                 const TrajectoryEstimates& estimates) {
  const base::CommandUnits units(config.units);
  nlohmann::ordered_json json;
  json["units"] = std::string(units.system_name());
  json["max_range"] = units.distance_from_m(result.max_range);
  json["max_height"] = units.distance_from_m(result.max_height);
  json["time_of_flight"] = result.time_of_flight;
  json["impact_velocity"] = units.velocity_from_mps(result.impact_velocity);
  json["impact_energy"] = units.energy_from_j(result.impact_energy);
  // A missing estimate is written as null, so these two keys are always present. The optional
  // engine outputs below are instead left out entirely when the solve did not produce them.
  json["stability_coefficient"] =
      estimates.stability > 0.0 ? nlohmann::ordered_json(estimates.stability) : nullptr;
  json["spin_drift"] = std::fabs(estimates.spin_drift_m) > kSpinDriftThresholdM
                           ? nlohmann::ordered_json(units.distance_from_m(estimates.spin_drift_m))
                           : nullptr;
  if (result.min_pitch_damping) json["min_pitch_damping"] = *result.min_pitch_damping;
  if (result.transonic_mach) json["transonic_mach"] = *result.transonic_mach;
  if (result.max_yaw_angle) json["max_yaw_angle"] = *result.max_yaw_angle;
  if (result.max_precession_angle) json["max_precession_angle"] = *result.max_precession_angle;
  if (result.angular_state) {
    json["final_pitch_angle"] = result.angular_state->pitch_angle;
    json["final_yaw_angle"] = result.angular_state->yaw_angle;
  }
  // The trajectory array is always present and is empty without --full. Unlike the CSV writer, it
  // never uses sampled_points.
  nlohmann::ordered_json points = nlohmann::ordered_json::array();
  if (config.full) {
    for (const engine::TrajectoryPoint& point : result.points) {
      points.push_back(json_point(point, units, estimates.target_speed_mps));
    }
  }
  json["trajectory"] = std::move(points);
  // The legend repeats the display unit labels and explains the swapped axes, so the JSON can be
  // read without this code.
  nlohmann::ordered_json legend;
  legend["units"]["distance"] = std::string(units.distance_label());
  legend["units"]["velocity"] = std::string(units.velocity_label());
  legend["units"]["energy"] = std::string(units.energy_label());
  legend["axes"]["x"] = std::string(kLateralAxis);
  legend["axes"]["y"] = std::string(kHeightAxis);
  legend["axes"]["z"] = std::string(kDownrangeAxis);
  json["legend"] = std::move(legend);
  return base::json_io::write_pretty(json);
}

base::Result<void, ProgramError> write_trajectory_json(std::ostream& out, const TrajectoryConfig& config,
                                       const engine::TrajectoryResult& result,
                                       const TrajectoryEstimates& estimates) {
  // Always succeeds; the Result type lets run_trajectory return it directly, like write_dope_card.
  out << base::unfiltered(trajectory_json_text(config, result, estimates)) << '\n';
  return {};
}

void write_trajectory_csv(std::ostream& out, const TrajectoryConfig& config,
                          const engine::TrajectoryResult& result,
                          const TrajectoryEstimates& estimates) {
  const base::CommandUnits units(config.units);
  // --full is checked first, so a result with samples still gets only the summary without it.
  if (!config.full) {
    write_csv_summary(out, result, estimates, units);
  } else if (!result.sampled_points) {
    write_csv_points(out, result, estimates, units);
  } else {
    write_csv_samples(out, *result.sampled_points, estimates, units);
  }
}

}  // namespace orvane::commands
