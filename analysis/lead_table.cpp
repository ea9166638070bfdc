#include "analysis/lead_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "analysis/range_sweep.h"
#include "analysis/sampled_trajectory.h"
#include "analysis/table_shot.h"
#include "analysis/table_text.h"
#include "base/command_units.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unit_factors.h"

namespace orvane::cli {
namespace {

using moving_target::LeadError;

constexpr double kLeadCoincidentPointsM = 1e-12;  // points closer than this share one time
constexpr std::size_t kColumnWidth = 10;

struct LeadSolution {
  double tof_s = 0.0;
  double lead_m = 0.0;
  double lead_mil = 0.0;
  double lead_moa = 0.0;
  double intercept_range_m = 0.0;
  std::uint32_t iterations = 0;
  std::optional<double> bodies;
};

struct LeadRow {
  double range = 0.0;  // as swept, command-line units
  std::variant<LeadSolution, LeadError> outcome;
};

// What every row shares.
struct LeadSweep {
  BallisticInputs base;
  WindConditions wind;
  AtmosphericConditions atmosphere;
  CommandUnits units;
  double target_speed_mps = 0.0;
  double target_angle_deg = 0.0;
  std::optional<double> target_length_m;
};

LeadError invalid_input(std::string what) {
  return LeadError{moving_target::InvalidInput{std::move(what)}};
}

double span_of(std::span<const TrajectoryPoint> points) {
  return points.empty() ? 0.0 : points.back().position.x;
}

std::variant<LeadSolution, LeadError> solve_row(const LeadSweep& sweep, double range) {
  const double speed = sweep.target_speed_mps;
  const double range_m = sweep.units.distance_m(range);
  if (!std::isfinite(speed) || speed < 0.0) {
    return invalid_input("target speed must be finite and non-negative, got " + format_number(speed));
  }
  if (!std::isfinite(sweep.target_angle_deg)) {
    return invalid_input("target angle must be finite, got " + format_number(sweep.target_angle_deg));
  }
  if (!std::isfinite(range_m) || !(range_m > 0.0)) {
    return invalid_input("range must be finite and positive, got " + format_number(range_m));
  }

  const double theta = sweep.target_angle_deg * kRadiansPerDegree;
  const double radial_speed = std::cos(theta) * speed;
  TrajectorySolver solver = TrajectorySolver::new_with_station_atmosphere_resolution(
      sweep.base.clone(), sweep.wind, sweep.atmosphere, false);
  solver.max_range =
      range_m + std::max(kRecedingMarginSeconds * std::max(radial_speed, 0.0), kMinSolveMarginM);
  auto solved = solver.solve();
  if (!solved) return LeadError{moving_target::SolveFailed{std::move(solved).error()}};
  const std::span<const TrajectoryPoint> points = solved->points;

  auto intercept = find_intercept(points, range_m, radial_speed, speed);
  if (!intercept) return std::move(intercept).error();
  const double intercept_m = intercept->range_m;
  const auto tof = time_of_flight_at(points, intercept_m);
  if (!tof) return LeadError{moving_target::BeyondTrajectorySpan{intercept_m, span_of(points)}};

  LeadSolution solution;
  solution.tof_s = *tof;
  solution.lead_m = std::sin(theta) * speed * *tof;
  const double angle_rad = intercept_m >= kMinLeadAngleRangeM ? solution.lead_m / intercept_m : 0.0;
  solution.lead_mil = angle_rad * kMilPerRadian;
  solution.lead_moa = angle_rad * kTableMoaPerRadian;
  solution.intercept_range_m = intercept_m;
  solution.iterations = intercept->passes;
  if (sweep.target_length_m && *sweep.target_length_m > 0.0) {
    solution.bodies = solution.lead_m / *sweep.target_length_m;
  }
  return solution;
}

// ---- Output ----------------------------------------------------------------

struct LeadReport {
  const LeadTableRequest& request;
  CommandUnits units;
  std::vector<LeadRow> rows;

  bool with_bodies() const { return request.target_length.has_value(); }
  double lead_angle(const LeadSolution& s) const {
    return request.adjustment_unit == AdjustmentUnit::Moa ? s.lead_moa : s.lead_mil;
  }
};

std::string data_cell(const std::string& text) { return "│" + pad_left(text, 9) + " "; }

std::string lead_text(const LeadReport& report) {
  const LeadTableRequest& rq = report.request;
  const CommandUnits& units = report.units;
  const std::size_t columns = report.with_bodies() ? 6 : 5;
  std::string text = "\n";
  text += "Moving-Target Lead Table (target speed: " + format_fixed(rq.target_speed, 1) + " " +
          std::string(units.speed_label()) + ", angle: " + format_fixed(rq.target_angle, 0) +
          "°, " + std::string(adjustment_label(rq.adjustment_unit)) + ")\n";
  text += "Positive lead = hold in the direction of target travel.\n\n";
  text += box_rule(kTopRule, columns, kColumnWidth);
  text += "│Range (" + pad_left(units.distance_label(), 2) + ")│TOF (s)   │Lead (" +
          pad_left(units.distance_label(), 3) + ")│Lead (" +
          std::string(adjustment_label(rq.adjustment_unit)) + ")│Intercept ";
  if (report.with_bodies()) text += "│Bodies    ";
  text += "│\n";
  text += box_rule(kMiddleRule, columns, kColumnWidth);
  for (const LeadRow& row : report.rows) {
    text += data_cell(format_fixed(row.range, 0));
    if (const auto* s = std::get_if<LeadSolution>(&row.outcome)) {
      text += data_cell(format_fixed(s->tof_s, 3));
      text += data_cell(format_fixed(units.distance_from_m(s->lead_m), 2));
      text += data_cell(format_fixed(report.lead_angle(*s), 3));
      text += data_cell(format_fixed(units.distance_from_m(s->intercept_range_m), 1));
      if (report.with_bodies()) text += data_cell(format_fixed(s->bodies.value_or(0.0), 2));
      text += "│\n";
    } else {
      for (std::size_t column = 1; column < columns; ++column) text += data_cell("--");
      text += "│  " + std::get<LeadError>(row.outcome).display() + "\n";
    }
  }
  text += box_rule(kBottomRule, columns, kColumnWidth);
  return text;
}

std::string lead_csv(const LeadReport& report) {
  const CommandUnits& units = report.units;
  const std::string distance(units.distance_label());
  std::string text = "range_" + distance + ",tof_s,lead_" + distance + ",lead_" +
                     std::string(adjustment_label_lower(report.request.adjustment_unit)) +
                     ",intercept_" + distance + ",iterations";
  text += report.with_bodies() ? ",bodies,error\n" : ",error\n";
  for (const LeadRow& row : report.rows) {
    text += format_fixed(row.range, 0);
    if (const auto* s = std::get_if<LeadSolution>(&row.outcome)) {
      for (const std::string& field :
           {format_fixed(s->tof_s, 3), format_fixed(units.distance_from_m(s->lead_m), 2),
            format_fixed(report.lead_angle(*s), 3),
            format_fixed(units.distance_from_m(s->intercept_range_m), 1),
            std::to_string(s->iterations)}) {
        text += ',';
        text += field;
      }
      if (report.with_bodies()) {
        text += ',';
        if (s->bodies) text += format_fixed(*s->bodies, 2);
      }
      text += ",\n";
    } else {
      text += report.with_bodies() ? ",,,,,,," : ",,,,,,";
      text += std::get<LeadError>(row.outcome).display();
      text += '\n';
    }
  }
  return text;
}

std::string lead_json(const LeadReport& report) {
  const LeadTableRequest& rq = report.request;
  const CommandUnits& units = report.units;
  nlohmann::json rows = nlohmann::json::array();
  for (const LeadRow& row : report.rows) {
    nlohmann::json object;
    object["range"] = row.range;
    if (const auto* s = std::get_if<LeadSolution>(&row.outcome)) {
      if (s->bodies) object["bodies"] = *s->bodies;
      object["intercept_range"] = units.distance_from_m(s->intercept_range_m);
      object["iterations"] = s->iterations;
      object["lead"] = units.distance_from_m(s->lead_m);
      object["lead_mil"] = s->lead_mil;
      object["lead_moa"] = s->lead_moa;
      object["tof_s"] = s->tof_s;
    } else {
      object["error"] = std::get<LeadError>(row.outcome).display();
    }
    rows.push_back(std::move(object));
  }
  nlohmann::json document;
  document["adjustment_unit"] = std::string(adjustment_label(rq.adjustment_unit));
  document["distance_unit"] = std::string(units.distance_label());
  document["rows"] = std::move(rows);
  document["target_angle"] = rq.target_angle;
  document["target_speed"] = rq.target_speed;
  document["target_speed_unit"] = std::string(units.speed_label());
  document["units"] = std::string(units.system_name());
  return json_io::write_pretty(document) + "\n";
}

}  // namespace

std::optional<double> time_of_flight_at(std::span<const TrajectoryPoint> points, double range_m) {
  if (points.empty() || range_m < 0.0) return std::nullopt;
  if (range_m <= points.front().position.x) return points.front().time;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const TrajectoryPoint& later = points[i];
    if (!(later.position.x >= range_m)) continue;
    const TrajectoryPoint& earlier = points[i - 1];
    const double dx = later.position.x - earlier.position.x;
    const double fraction =
        std::fabs(dx) < kLeadCoincidentPointsM ? 0.0 : (range_m - earlier.position.x) / dx;
    return earlier.time + (later.time - earlier.time) * fraction;
  }
  return std::nullopt;
}

Result<Intercept, LeadError> find_intercept(std::span<const TrajectoryPoint> points, double range_m,
                                            double radial_speed_mps, double target_speed_mps) {
  if (!(std::fabs(radial_speed_mps) > kStillTargetSpeedMps && target_speed_mps > 0.0)) {
    return Intercept{range_m, 0};
  }
  double intercept = range_m;
  std::uint32_t passes = 0;
  while (true) {
    const auto tof = time_of_flight_at(points, intercept);
    if (!tof) return Err(LeadError{moving_target::BeyondTrajectorySpan{intercept, span_of(points)}});
    const double corrected = range_m + radial_speed_mps * *tof;
    if (corrected <= 0.0) return Err(LeadError{moving_target::TargetReachesShooter{corrected}});
    ++passes;
    const double change = std::fabs(corrected - intercept);
    intercept = corrected;
    if (change < kInterceptToleranceM) return Intercept{intercept, passes};
    if (passes == kMaxInterceptPasses) {
      return Err(LeadError{moving_target::NoConvergence{passes, change}});
    }
  }
}

Result<void> handle_lead(LeadTableRequest rq) {
  auto ranges = sweep_ranges(rq.start, rq.end, rq.step);
  if (!ranges) return Err(std::move(ranges).error());
  const CommandUnits units(rq.units);

  // The base record, wind and air every row starts from.
  SampledShot shot = sampled_shot_in_si(rq.shot, rq.units);
  shot.wind_speed_mps = units.speed_mps(rq.wind_speed);
  shot.wind_direction_deg = rq.wind_direction;
  shot.distance_m = units.distance_m(rq.end);
  shot.sample_interval_m = units.distance_m(rq.step);
  TrajectoryComponents components = build_trajectory_components(
      rq.drag_model, std::move(rq.bc_segments), std::move(rq.drag_table), shot);
  BallisticInputs& base = components.inputs;
  base.powder_temp_curve = std::move(rq.powder_temp_curve);
  base.powder_temp = rq.powder_temp_c;
  base.powder_temp_sensitivity = rq.use_powder_sensitivity
                                      ? units.powder_sensitivity_mps_per_c(rq.powder_temp_sensitivity)
                                      : 0.0;
  base.powder_reference_temp = units.temperature_c(rq.powder_reference_temp);
  base.use_powder_sensitivity = rq.use_powder_sensitivity;

  LeadSweep sweep{std::move(components.inputs), components.wind, components.atmosphere, units,
                  units.speed_mps(rq.target_speed), rq.target_angle, std::nullopt};
  if (rq.target_length) {
    sweep.target_length_m = units.imperial ? *rq.target_length * kMetresPerInch
                                           : *rq.target_length / 1000.0;
  }

  // Each row is its own solve: solved on every core, printed in sweep order.
  LeadReport report{rq, units, std::vector<LeadRow>(ranges->size())};
  run_independent_solves(ranges->size(), [&](std::size_t i) {
    report.rows[i] = LeadRow{(*ranges)[i], solve_row(sweep, (*ranges)[i])};
  });

  print_report(
      rq.output, [&] { return lead_json(report); }, [&] { return lead_csv(report); },
      [&] { return lead_text(report); });
  return {};
}

}  // namespace orvane::cli
