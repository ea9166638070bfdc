// The lead table as the `lead` command prints it, from rows solved on one
// thread and on many.
#include "commands/lead.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/parallel_for.h"

namespace orvane::cli {
namespace {

// The rows of `request` over `ranges`, solved with the given worker thread
// count.
std::vector<LeadRow> rows_with(const LeadTableRequest& request, const std::vector<double>& ranges,
                               unsigned threads) {
  set_worker_thread_limit(threads);
  std::vector<LeadRow> rows = solve_lead_rows(request, ranges);
  set_worker_thread_limit(0);
  return rows;
}

TEST(LeadReport, PrintsWhatOneThreadPrints) {
  LeadTableRequest request;
  request.drag_model = DragModelArg::G7;
  request.shot = {.velocity = 2600, .bc = 0.243, .mass = 175, .diameter = 0.308, .sight_height = 2,
                  .temperature = 59, .pressure = 29.92, .humidity = 50};
  request.target_speed = 30;
  request.target_angle = 30;  // receding: the far rows fall short of their intercept
  request.target_length = 40;
  request.end = 4000;
  request.step = 250;
  std::vector<double> ranges;  // an invalid first row, then every 250 yd
  for (double range = -100; range <= 4000.1; range += 250) ranges.push_back(range);
  Lead args;
  args.target_speed = request.target_speed;
  args.target_angle = request.target_angle;
  args.target_length = request.target_length;
  const std::vector<LeadRow> one = rows_with(request, ranges, 1);
  const std::vector<LeadRow> many = rows_with(request, ranges, 8);
  for (OutputFormat output : {OutputFormat::Table, OutputFormat::Csv, OutputFormat::Json}) {
    args.output = output;
    const std::string printed = lead_report(args, UnitSystem::Imperial, one);
    EXPECT_EQ(lead_report(args, UnitSystem::Imperial, many), printed);
    EXPECT_NE(printed.find("range must be finite and positive, got -91.44"), std::string::npos) << printed;
    EXPECT_NE(printed.find("lies beyond the solved trajectory span"), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace orvane::cli
