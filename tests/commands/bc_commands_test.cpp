// The zero and BC estimation handlers in-process: the drag-model list, the
// point-blank crossing against hand-made paths, and the estimate reported
// alike on one thread and many.
#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "base/parallel_for.h"
#include "commands/estimate_bc.h"
#include "commands/zero.h"

namespace orvane::commands {
namespace {

TEST(EstimateBcDragModels, TrimmedLowerCasedNamesAndTheRefusal) {
  const std::vector<engine::DragModel> both = {engine::DragModel::G1, engine::DragModel::G7};
  const struct {
    const char* text;
    std::vector<engine::DragModel> models;
  } accepted[] = {{"g1", {engine::DragModel::G1}}, {" G7 ", {engine::DragModel::G7}}, {"both", both},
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

engine::TrajectoryResult path_of(std::initializer_list<std::pair<double, double>> xy) {
  engine::TrajectoryResult path;
  for (const auto& [x, y] : xy) {
    engine::TrajectoryPoint point;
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
    engine::TrajectoryResult path;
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

// The estimate's report and warning computed with the given worker thread
// count.
struct Estimate {
  std::string report;
  std::string warning;
};

Estimate estimate(unsigned threads) {
  EstimateBC args;
  args.velocity = 2700;
  args.mass = 175;
  args.diameter = 0.308;
  args.data = "100,0;300,14;500,55;600,95";
  args.velocity_data = "100,2500;300,2150;500,1830";
  args.drag_model = "both";
  args.humidity = 50;
  auto request = bc_estimation_request(args, base::UnitSystem::Imperial);
  EXPECT_TRUE(request);
  base::set_worker_thread_limit(threads);
  auto variants = analysis::estimate_bc_variants(*request);
  base::set_worker_thread_limit(0);
  EXPECT_TRUE(variants);
  std::ostringstream report;
  write_bc_estimation(report, *request, *variants, base::OutputFormat::Table);
  return {report.str(), zeroed_drops_warning(*request)};
}

TEST(EstimateBcHandler, ManyThreadsPrintWhatOneThreadPrints) {
  const Estimate one = estimate(1);
  const Estimate many = estimate(8);
  EXPECT_NE(one.report.find("G7     velocity (3 pts)"), std::string::npos) << one.report;
  EXPECT_NE(one.warning.find("Warning: your drop data looks zeroed near 100 yd"), std::string::npos);
  EXPECT_EQ(one.report, many.report);
  EXPECT_EQ(one.warning, many.warning);
}

}  // namespace
}  // namespace orvane::commands
