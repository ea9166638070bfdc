// The lead table as the `lead` command prints it, from rows solved on one
// thread and on many.
#include "commands/lead.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/parallel_for.h"

namespace orvane::commands {
namespace {

// The rows of `request` over `ranges`, solved with the given worker thread
// count.
std::vector<analysis::LeadRow> rows_with(const analysis::LeadTableRequest& request, const std::vector<double>& ranges,
                               unsigned threads) {
  base::set_worker_thread_limit(threads);
  std::vector<analysis::LeadRow> rows = analysis::solve_lead_rows(request, ranges);
  base::set_worker_thread_limit(0);
  return rows;
}

TEST(LeadReport, PrintsWhatOneThreadPrints) {
  analysis::LeadTableRequest request;
  request.drag_model = base::DragModelArg::G7;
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
  const std::vector<analysis::LeadRow> one = rows_with(request, ranges, 1);
  const std::vector<analysis::LeadRow> many = rows_with(request, ranges, 8);
  for (base::OutputFormat output : {base::OutputFormat::Table, base::OutputFormat::Csv, base::OutputFormat::Json}) {
    args.output = output;
    const std::string printed = lead_report(args, base::UnitSystem::Imperial, one);
    EXPECT_EQ(lead_report(args, base::UnitSystem::Imperial, many), printed);
    EXPECT_NE(printed.find("range must be finite and positive, got -91.44"), std::string::npos) << printed;
    EXPECT_NE(printed.find("lies beyond the solved trajectory span"), std::string::npos) << printed;
  }
}

}  // namespace
}  // namespace orvane::commands
