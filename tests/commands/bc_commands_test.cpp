// The zero and BC estimation handlers in-process: the drag-model list, the
// point-blank walk and the estimate printed alike on one thread and many.
#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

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

TEST(ZeroPointBlankRange, FirstPointBelowTheBandAfterOneWithinIt) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    cli_api::TrajectoryResult path;
    double target_height_m;
    double expected_m;
  } cases[] = {
      // Sight line at 0.05 m: the muzzle (y 0) lies exactly 0.05 m below it.
      {"the muzzle is held, the fall ends it", path_of({{0, 0}, {50, 0.06}, {100, 0.05}, {200, -0.01}}),
       0.0, 200},
      {"points below before the first held one are skipped",
       path_of({{0, -0.2}, {10, -0.1}, {50, 0.04}, {300, -0.3}}), 0.0, 300},
      {"never leaves the band", path_of({{0, 0.0}, {100, 0.05}, {150, 0.02}}), 0.0, 150},
      {"never within the band", path_of({{0, -1}, {100, -2}}), 0.0, 100},
      {"a rising sight line", path_of({{0, 0.0}, {100, 1.05}, {200, 1.06}}), 1.0, 200},
      {"a height that is not a number is not held", path_of({{0, 0.0}, {100, nan}, {200, 0.05}}),
       0.0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(point_blank_range_m(c.path, 0.05, c.target_height_m, 100.0), c.expected_m);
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
