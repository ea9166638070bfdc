// The trajectory reports (table, CSV, JSON) on hand-made engine results.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "commands/trajectory/trajectory_output.h"
#include "commands/trajectory/trajectory_run.h"
#include "commands/trajectory/trajectory_table.h"

namespace orvane::commands {
namespace {

// Sets only time, position, speed and energy; every other TrajectoryPoint field keeps its default.
// The tests pass all values in metric (m, m/s, J) and read the reports in the display units.
engine::TrajectoryPoint point(double time, double x, double y, double z, double speed, double energy) {
  engine::TrajectoryPoint p;
  p.time = time;
  p.position = engine::Vector3{x, y, z};
  p.velocity_magnitude = speed;
  p.kinetic_energy = energy;
  return p;
}

// A short flight that ends on the ground at 91.44 m (100 yd).
engine::TrajectoryResult ground_flight() {
  // Chosen so the imperial figures come out round: 91.44 m is exactly 100 yd, 1.524 m is 1.67 yd,
  // 760 m/s is 2493.44 fps and 2800 J is 2065.17 ft-lb.
  engine::TrajectoryResult result;
  result.points = {point(0.0, 0.0, 1.524, 0.0, 800.0, 3000.0),
                   point(0.05, 45.72, 1.0, 0.01, 780.0, 2900.0),
                   point(0.1, 91.44, 0.0, 0.02, 760.0, 2800.0)};
  result.max_range = 91.44;
  result.max_height = 1.524;
  result.time_of_flight = 0.1;
  result.impact_velocity = 760.0;
  result.impact_energy = 2800.0;
  result.termination = engine::TerminationReason::GroundThreshold;
  return result;
}

// std::getline drops the final newline, so a report ending in "\n" gives no trailing empty entry,
// while a blank line inside it gives "".
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Matches whole lines exactly, so padding and box-drawing characters must agree to the last
// column.
bool contains_line(const std::string& text, const std::string& line) {
  for (const auto& l : lines_of(text))
    if (l == line) return true;
  return false;
}

std::string table_of(const TrajectoryConfig& config, const engine::TrajectoryResult& result,
                     const TrajectoryEstimates& estimates) {
  std::ostringstream out;
  write_trajectory_table(out, config, result, estimates);
  return out.str();
}

// A default TrajectoryConfig reports in imperial units (yd, fps, ft-lb).
TEST(TrajectoryTable, SummaryBoxImperial) {
  TrajectoryConfig config;
  const std::string text = table_of(config, ground_flight(), {});
  const std::vector<std::string> expected = {
      "╔════════════════════════════════════════╗",
      "║         TRAJECTORY RESULTS             ║",
      "╠════════════════════════════════════════╣",
      "║ Max Range:           100.00 yd        ║",
      "║ Max Height:            1.67 yd        ║",
      "║ Time of Flight:       0.100 s          ║",
      "║ Impact Velocity:    2493.44 fps       ║",
      "║ Impact Energy:      2065.17 ft-lb     ║",
      "╚════════════════════════════════════════╝",
      "",
      "Bullet struck ground at 100 yd",
  };
  // Comparing the whole vector also proves no extra lines appear. The closing ground line shows
  // because the flight ended by GroundThreshold at height 0.
  EXPECT_EQ(lines_of(text), expected);
}

TEST(TrajectoryTable, MetricLabelsAndTimeCap) {
  TrajectoryConfig config;
  config.units = base::UnitSystem::Metric;
  TrajectoryEstimates estimates;
  // The time-cap flag replaces "Impact Velocity" with "Final Velocity", adds "Time at Cap" and an
  // impact line, and drops the ground line, even though the result still says GroundThreshold.
  estimates.stopped_by_time_cap = true;
  const std::string text = table_of(config, ground_flight(), estimates);
  EXPECT_TRUE(contains_line(text, "║ Max Range:            91.44 m         ║"));
  EXPECT_TRUE(contains_line(text, "║ Final Velocity:      760.00 m/s       ║"));
  EXPECT_TRUE(contains_line(text, "║ Time at Cap:          0.100 s          ║"));
  EXPECT_TRUE(contains_line(text, "║ Impact:            No impact (cap)     ║"));
  EXPECT_TRUE(contains_line(text, "No impact: integration reached the 100 s time cap (use a "
                                  "shorter --max-range or remove --ignore-ground-impact)."));
  EXPECT_EQ(text.find("Bullet struck ground"), std::string::npos);
  EXPECT_EQ(text.find("Impact Velocity"), std::string::npos);
}

TEST(TrajectoryTable, GroundLineOnlyWhenTheFlightEndedOnTheGround) {
  // A flight stopped at the maximum range below the station (ground impact
  // ignored) did not strike the ground.
  auto result = ground_flight();
  // The last point sits 3 m below the station, so only the termination reason decides whether the
  // ground line appears.
  result.points.back().position.y = -3.0;
  result.termination = engine::TerminationReason::MaxRange;
  EXPECT_EQ(table_of({}, result, {}).find("Bullet struck ground"), std::string::npos);
}

TEST(TrajectoryTable, StabilityStatusSpinDriftAndTwistNote) {
  const struct {
    double sg;
    bool supplied;
    const char* status;
  } cases[] = {{0.9, true, "UNSTABLE"}, {1.0, true, "MARGINAL"}, {1.49, true, "MARGINAL"},
               {1.5, true, "STABLE  "}, {2.3, false, " assumed"}};
  for (const auto& c : cases) {
    TrajectoryEstimates estimates;
    estimates.stability = c.sg;
    estimates.twist_supplied = c.supplied;
    // 11.25 inches appears in the note with one decimal, as 1:11.2".
    estimates.twist_inches = 11.25;
    const std::string text = table_of({}, ground_flight(), estimates);
    EXPECT_TRUE(contains_line(text, std::string("║ Status:            ") + c.status +
                                        "            ║"))
        << c.sg;
    const bool note = text.find("note: twist rate not supplied; assumed 1:11.2\" for the "
                                "stability/spin-drift estimate — Sg shown is not an evaluated "
                                "stability verdict.") != std::string::npos;
    // The assumed-twist note appears exactly when the twist was not supplied.
    EXPECT_EQ(note, !c.supplied);
  }
  TrajectoryConfig metric;
  metric.units = base::UnitSystem::Metric;
  TrajectoryEstimates estimates;
  estimates.stability = 2.0;
  // twist_supplied is left at its default here, so the note still appears, now in millimetres: 10
  // in × 25.4 = 254.0 mm.
  estimates.twist_inches = 10.0;
  // A negative spin drift is printed as its magnitude with Direction "Left".
  estimates.spin_drift_m = -0.05;
  const std::string text = table_of(metric, ground_flight(), estimates);
  EXPECT_TRUE(contains_line(text, "║ Stability (SG):        2.00            ║"));
  EXPECT_TRUE(contains_line(text, "║ Spin Drift:            0.05 m         ║"));
  EXPECT_TRUE(contains_line(text, "║ Direction:             Left            ║"));
  EXPECT_NE(text.find("assumed 1:254.0mm for"), std::string::npos);
}

TEST(TrajectoryTable, PointStrideKeepsTheLastPoint) {
  for (const auto& [count, expected_rows] :
       std::vector<std::pair<int, int>>{{3, 3}, {20, 20}, {100, 21}, {45, 23}}) {
    engine::TrajectoryResult result = ground_flight();
    result.points.clear();
    // X is i metres, so the last row's range is (count − 1) / 0.9144 yd.
    for (int i = 0; i < count; ++i) result.points.push_back(point(i * 0.01, i, 1.0, 0.0, 800, 1));
    TrajectoryConfig config;
    config.full = true;
    const auto lines = lines_of(table_of(config, result, {}));
    int rows = 0;
    std::string last;
    for (const auto& line : lines) {
      // rfind at position 0 is a prefix test. It counts the "│ " data rows and skips the header
      // row.
      if (line.rfind("│ ", 0) == 0 && line.find("Time (s)") == std::string::npos) {
        ++rows;
        last = line;
      }
    }
    EXPECT_EQ(rows, expected_rows) << count;
    // The last data row must carry the final point's range, which proves the stride never drops
    // the last point.
    EXPECT_NE(last.find(base::format_fixed((count - 1) / 0.9144, 2)), std::string::npos) << count;
  }
}

TEST(TrajectoryTable, MoverRingColumn) {
  TrajectoryConfig config;
  config.full = true;
  config.adjustment_unit = base::AdjustmentUnit::Moa;
  TrajectoryEstimates estimates;
  // 4.4704 m/s is exactly 10 mph. The ring column appears only when a target speed is given.
  estimates.target_speed_mps = 4.4704;
  const std::string text = table_of(config, ground_flight(), estimates);
  EXPECT_TRUE(contains_line(
      text, "│ Time (s) │  X (yd)  │  Y (yd)  │ Vel(fps) │Energy(ft-lb)│ Ring(moa)│"));
  EXPECT_TRUE(contains_line(
      text, "│    0.000 │     0.00 │     1.67 │  2624.67 │  2212.69 │        - │"));
  // 4.4704 m/s × 0.1 s ÷ 91.44 m × 1000 × 3.438
  EXPECT_TRUE(contains_line(
      text, "│    0.100 │   100.00 │     0.00 │  2493.44 │  2065.17 │    16.81 │"));
}

// Sample drop and drift of ±0.0254 m print as ±1.00 in. A default sample prints as zeros with "-"
// for no flags. Several flags are joined with commas, even past the column width.
TEST(TrajectoryTable, SamplesWithFlags) {
  auto result = ground_flight();
  engine::TrajectorySample sample;
  sample.distance_m = 91.44;
  sample.drop_m = 0.0254;
  sample.wind_drift_m = -0.0254;
  sample.velocity_mps = 760.0;
  sample.flags = {engine::SampleFlag::ZeroCrossing, engine::SampleFlag::Apex};
  result.sampled_points = std::vector<engine::TrajectorySample>{engine::TrajectorySample{}, sample};
  TrajectoryConfig config;
  // The sample interval is given in metres and is titled in display units: 91.44 m reads "every
  // 100 yd".
  config.sample_interval = 91.44;
  const std::string text = table_of(config, result, {});
  EXPECT_TRUE(contains_line(text, "Sampled Trajectory (every 100 yd)"));
  EXPECT_TRUE(contains_line(text, "│ Dist(yd) │ Drop(in) │Drift(in) │ Vel(fps) │  Flags   │"));
  EXPECT_TRUE(contains_line(text, "│      0.0 │     0.00 │     0.00 │      0.0 │ -        │"));
  EXPECT_TRUE(contains_line(text, "│    100.0 │     1.00 │    -1.00 │   2493.4 │ Zero,Apex │"));

  // The optional is still engaged but empty, and that alone is enough to drop the whole sampled
  // section.
  result.sampled_points->clear();
  EXPECT_EQ(table_of(config, result, {}).find("Sampled"), std::string::npos);
}

TEST(TrajectoryTable, ChartsOnlyWithPlotAndPoints) {
  TrajectoryConfig config;
  EXPECT_EQ(table_of(config, ground_flight(), {}).find("Drop vs Range"), std::string::npos);
  config.plot = base::PlotStyle::Ascii;
  const std::string text = table_of(config, ground_flight(), {});
  // The drop chart's y-range spans the flight's heights, 0 to 1.524 m = 1.67 yd. The drift chart
  // spans lateral offsets up to 0.02 m, also shown as 0.02 yd.
  EXPECT_NE(text.find("\nDrop vs Range:\n┌ drop (yd) — y:[0.00, 1.67] "), std::string::npos);
  EXPECT_NE(text.find("\nLateral Drift vs Range:\n┌ drift (yd) — y:[0.00, 0.02] "),
            std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

std::string csv_of(const TrajectoryConfig& config, const engine::TrajectoryResult& result,
                   const TrajectoryEstimates& estimates) {
  std::ostringstream out;
  write_trajectory_csv(out, config, result, estimates);
  return out.str();
}

TEST(TrajectoryCsv, SummaryPointsAndSamples) {
  TrajectoryEstimates estimates;
  estimates.stability = 1.234;
  estimates.spin_drift_m = 0.0254;
  // Imperial summary rows: time has 4 decimals, and Sg has 2 decimals with an empty unit. Spin
  // drift 0.0254 m shows as 0.0278 yd with 4 decimals.
  EXPECT_EQ(csv_of({}, ground_flight(), estimates),
            "metric,value,unit\nmax_range,100.00,yd\nmax_height,1.67,yd\n"
            "time_of_flight,0.1000,s\nimpact_velocity,2493.44,fps\n"
            "impact_energy,2065.17,ft-lb\nstability_coefficient,1.23,\n"
            "spin_drift,0.0278,yd\n");

  TrajectoryConfig full;
  full.full = true;
  full.units = base::UnitSystem::Metric;
  estimates = {};
  estimates.target_speed_mps = 2.0;
  // The engine's downrange x lands in z_m and its lateral z in x_m, matching the JSON legend where
  // z is downrange. Ring: 2.0 m/s × 0.05 s ÷ 45.72 m × 1000 = 2.187 mil, and 0.1 s over 91.44 m
  // gives the same. At t = 0 the cell is empty.
  EXPECT_EQ(csv_of(full, ground_flight(), estimates),
            "time_s,x_m,y_m,z_m,velocity_m/s,energy_J,ring_mil\n"
            "0.0000,0.00,1.52,0.00,800.00,3000.00,\n"
            "0.0500,0.01,1.00,45.72,780.00,2900.00,2.187\n"
            "0.1000,0.02,0.00,91.44,760.00,2800.00,2.187\n");

  auto sampled = ground_flight();
  engine::TrajectorySample sample;
  sample.distance_m = 100.0;
  sample.drop_m = 0.5;
  sample.time_s = 0.125;
  sampled.sampled_points = std::vector<engine::TrajectorySample>{sample};
  // Once sampled points exist, the full CSV lists the samples instead of the point rows. Fields
  // left unset print as zero.
  EXPECT_EQ(csv_of(full, sampled, {}),
            "distance_m,drop_m,drift_m,velocity_m/s,energy_J,time_s\n"
            "100.00,0.50,0.00,0.00,0.00,0.1250\n");
}

TEST(TrajectoryJson, MembersInOrderWithNullsAndMover) {
  TrajectoryConfig config;
  config.full = true;
  TrajectoryEstimates estimates;
  estimates.target_speed_mps = 2.0;
  auto result = ground_flight();
  // Keeps the first two points, so the ring values at t = 0 and t = 0.05 can be checked.
  result.points.resize(2);
  const std::string json = trajectory_json_text(config, result, estimates);
  const std::string expected_start =
      "{\n"
      "  \"units\": \"imperial\",\n"
      "  \"max_range\": 100.0,\n"
      "  \"max_height\": 1.6666666666666667,\n"
      "  \"time_of_flight\": 0.1,\n";
  EXPECT_EQ(json.substr(0, expected_start.size()), expected_start);
  EXPECT_NE(json.find("  \"stability_coefficient\": null,\n  \"spin_drift\": null,\n  "
                      "\"trajectory\": [\n"),
            std::string::npos);
  // An unset min_pitch_damping is left out entirely, while unset stability and spin drift are
  // written as null.
  EXPECT_EQ(json.find("min_pitch_damping"), std::string::npos);
  // At the first point mover_ring_m is the last member with no comma, because no mil value follows
  // when the range is zero. At 0.05 s the lead is 2.0 × 0.05 = 0.1 m.
  EXPECT_NE(json.find("\"mover_ring_m\": 0.0\n"), std::string::npos);  // first point: no mil
  EXPECT_NE(json.find("\"mover_ring_m\": 0.1,\n      \"mover_ring_mil\": 2.18722"),
            std::string::npos);
  EXPECT_NE(json.find("\"legend\": {\n    \"units\": {\n      \"distance\": \"yd\",\n"),
            std::string::npos);
  EXPECT_NE(json.find("\"z\": \"downrange distance from the muzzle; zero at the muzzle, always "
                      "increasing.\"\n    }\n  }\n}"),
            std::string::npos);

  config.full = false;
  // With full off, the trajectory is an empty array, and a set min_pitch_damping sits between
  // spin_drift and trajectory.
  result.min_pitch_damping = -1.5;
  estimates.stability = 1.7;
  const std::string summary = trajectory_json_text(config, result, estimates);
  EXPECT_NE(summary.find("\"stability_coefficient\": 1.7,\n  \"spin_drift\": null,\n  "
                         "\"min_pitch_damping\": -1.5,\n  \"trajectory\": [],\n"),
            std::string::npos);
}

}  // namespace
}  // namespace orvane::commands
