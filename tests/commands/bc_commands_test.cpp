// The zero and BC estimation handlers in-process: the drag-model list, the
// point-blank crossing (against hand-made paths and a fine fixed-step solve)
// and the estimate printed alike on one thread and many.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/parallel_for.h"
#include "commands/estimate_bc.h"
#include "commands/zero.h"

namespace orvane::cli {
namespace {

TEST(EstimateBcDragModels, TrimmedLowerCasedNamesAndTheRefusal) {
  const std::vector<DragModel> both = {DragModel::G1, DragModel::G7};
  const struct {
    const char* text;
    std::vector<DragModel> models;
  } accepted[] = {{"g1", {DragModel::G1}}, {" G7 ", {DragModel::G7}}, {"both", both},
                  {"ALL", both},           {"g1g7", both},            {"G1,G7", both}};
  for (const auto& c : accepted) {
    SCOPED_TRACE(c.text);
    auto models = parse_drag_model_list(c.text);
    ASSERT_TRUE(models.ok()) << models.error();
    EXPECT_EQ(*models, c.models);
  }
  const struct {
    const char* text;
    const char* error;
  } refused[] = {{"g1;g7", "Unknown --drag-model 'g1;g7'; use g1, g7, or both."},
                 {" G8\t", "Unknown --drag-model 'g8'; use g1, g7, or both."},
                 {"", "Unknown --drag-model ''; use g1, g7, or both."},
                 {"ÉG1", "Unknown --drag-model 'ég1'; use g1, g7, or both."}};
  for (const auto& c : refused) {
    SCOPED_TRACE(c.text);
    auto models = parse_drag_model_list(c.text);
    ASSERT_FALSE(models.ok());
    EXPECT_EQ(models.error(), c.error);
  }
}

cli_api::TrajectoryResult path_of(std::initializer_list<std::pair<double, double>> xy) {
  cli_api::TrajectoryResult path;
  for (const auto& [x, y] : xy) {
    TrajectoryPoint point;
    point.position = {x, y, 0.0};
    path.points.push_back(point);
  }
  path.max_range = path.points.back().position.x;
  return path;
}

TEST(ZeroPointBlankRange, CrossingOfTheBandBetweenTheTwoPointsAroundIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    cli_api::TrajectoryResult path;
    double target_height_m;
    double expected_m;
  } cases[] = {
      // Sight line at 0.05 m: the muzzle (y 0) lies exactly 0.05 m below it.
      // From 0 m above the line at 100 m to 0.06 m below it at 200 m: the
      // band's edge, 0.05 m below, is crossed five sixths of the way.
      {"the muzzle is held, the fall ends it", path_of({{0, 0}, {50, 0.06}, {100, 0.05}, {200, -0.01}}),
       0.0, 100.0 + 100.0 * 5.0 / 6.0},
      {"points below before the first held one are skipped",
       path_of({{0, -0.2}, {10, -0.1}, {50, 0.04}, {300, -0.31}}), 0.0, 50.0 + 250.0 * 0.04 / 0.35},
      {"a held point on the band's edge is the crossing",
       path_of({{0, 0.05}, {100, 0.0}, {200, -0.5}}), 0.0, 100.0},
      {"never leaves the band", path_of({{0, 0.0}, {100, 0.05}, {150, 0.02}}), 0.0, 150},
      {"never within the band", path_of({{0, -1}, {100, -2}}), 0.0, 100},
      // Line of sight 0.05 m at the muzzle rising 0.01 m per metre: 1.05 m
      // at 100 m, 2.05 m at 200 m; the path is 0.01 m below it at 100 m and
      // 0.09 m below at 200 m.
      {"a rising sight line", path_of({{0, 0.0}, {100, 1.04}, {200, 1.96}}), 1.0, 150.0},
      {"a height that is not a number ends the range at its point",
       path_of({{0, 0.0}, {100, nan}, {200, 0.05}}), 0.0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(point_blank_range_m(c.path, 0.05, c.target_height_m, 100.0), c.expected_m, 1e-9);
  }
}

// The zero command's JSON, read back.
nlohmann::json zero_json(Zero args, UnitSystem units) {
  args.output = OutputFormat::Json;
  ::testing::internal::CaptureStdout();
  const CommandOutcome outcome = run_zero(std::move(args), units);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(outcome.ok());
  return nlohmann::json::parse(out);
}

// Where the zeroed path first falls 0.05 m below the line of sight, from a
// fixed-step RK4 solve at 1e-5 s of the shot the command describes (points a
// few millimetres apart), zeroed by the engine as the command zeroes it.
double fine_point_blank_range_m(cli_api::BallisticInputs inputs, double target_distance_m,
                                double target_height_m) {
  const cli_api::AtmosphericConditions atmosphere{inputs.temperature, inputs.pressure, 50.0,
                                                  inputs.altitude};
  auto angle = cli_api::calculate_zero_angle_with_conditions(
      inputs, {}, atmosphere, target_distance_m, target_height_m + inputs.sight_height);
  EXPECT_TRUE(angle);
  inputs.muzzle_angle = *angle;
  inputs.use_adaptive_rk45 = false;
  cli_api::TrajectorySolver solver(inputs, {}, atmosphere, false);
  solver.max_range = 3.0 * target_distance_m;
  solver.time_step = 1e-5;
  auto path = solver.solve();
  EXPECT_TRUE(path);
  const double slope = target_height_m / target_distance_m;
  bool held = false;
  for (std::size_t i = 0; i < path->points.size(); ++i) {
    const auto& p = path->points[i].position;
    const double below_m = inputs.sight_height + p.x * slope - p.y;
    if (below_m <= 0.05) {
      held = true;
    } else if (held) {
      const auto& q = path->points[i - 1].position;
      const double below_before_m = inputs.sight_height + q.x * slope - q.y;
      return q.x + (p.x - q.x) * (0.05 - below_before_m) / (below_m - below_before_m);
    }
  }
  ADD_FAILURE() << "the fine path never leaves the band";
  return 0.0;
}

TEST(ZeroPointBlankRange, IsWhereAFineSolveCrossesTheBand) {
  const struct {
    const char* name;
    UnitSystem units;
    Zero args;  // velocity, bc, mass, diameter, distance, height, sight height
    double metres_per_unit;
  } cases[] = {
      // 168 gr G1 0.5 at 2800 ft/s, 1.5 in sight, 100 yd zero: the first
      // point past the band lies at 177.2 yd, the crossing near 171 yd.
      {"imperial, level target", UnitSystem::Imperial,
       {2800, 0.5, 168, 0.308, 100, 0, 1.5}, 0.9144},
      {"metric, raised target", UnitSystem::Metric,
       {850, 0.45, 11, 7.82, 200, 0.1, 40}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool imperial = c.units == UnitSystem::Imperial;
    const double length_m = imperial ? 0.0254 : 0.001;
    cli_api::BallisticInputs inputs;
    inputs.bc_value = c.args.bc;
    inputs.muzzle_velocity = imperial ? c.args.velocity * 0.3048 : c.args.velocity;
    inputs.bullet_mass = imperial ? c.args.mass * 6.479891e-5 : c.args.mass * 0.001;
    inputs.bullet_diameter = c.args.diameter * length_m;
    inputs.sight_height = *c.args.sight_height * length_m;
    inputs.pressure = imperial ? 29.92 * 33.8639 : 1013.25;
    const double expected_m =
        fine_point_blank_range_m(inputs, c.args.target_distance * c.metres_per_unit,
                                 c.args.target_height * c.metres_per_unit);
    Zero args = c.args;
    args.humidity = 50.0;
    const auto json = zero_json(args, c.units);
    const double reported_m = json["point_blank_range"].get<double>() * c.metres_per_unit;
    // The straight line between two solver points (up to 0.01 s, some 7 m,
    // apart) cuts under the falling path by a tenth of a millimetre, which
    // puts the crossing a few centimetres short; the first point past the
    // band was metres long.
    EXPECT_NEAR(reported_m, expected_m, 0.1);
  }
}

struct Printed {
  std::string out;
  std::string err;
};

Printed estimate(unsigned threads) {
  EstimateBC args;
  args.velocity = 2700;
  args.mass = 175;
  args.diameter = 0.308;
  args.data = "100,0;300,14;500,55;600,95";
  args.velocity_data = "100,2500;300,2150;500,1830";
  args.drag_model = "both";
  args.humidity = 50;
  args.output = OutputFormat::Table;
  set_worker_thread_limit(threads);
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  const CommandOutcome outcome = run_estimate_bc(std::move(args), UnitSystem::Imperial);
  Printed printed{::testing::internal::GetCapturedStdout(), ::testing::internal::GetCapturedStderr()};
  set_worker_thread_limit(0);
  EXPECT_TRUE(outcome.ok());
  return printed;
}

TEST(EstimateBcHandler, ManyThreadsPrintWhatOneThreadPrints) {
  const Printed one = estimate(1);
  const Printed many = estimate(8);
  EXPECT_NE(one.out.find("G7     velocity (3 pts)"), std::string::npos) << one.out;
  EXPECT_NE(one.err.find("Warning: your drop data looks zeroed near 100 yd"), std::string::npos);
  EXPECT_EQ(one.out, many.out);
  EXPECT_EQ(one.err, many.err);
}

}  // namespace
}  // namespace orvane::cli
