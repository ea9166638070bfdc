// The report of an online trajectory answer, in process: the edge cases of
// its three formats that the end-to-end goldens do not reach.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "commands/trajectory/online_display.h"

namespace orvane::commands {
namespace {

// Renders one response in one format and returns the written text. Every case here expects success
// with an empty refusal, so a refused display fails the calling test. The full flag asks for the
// trajectory points as well as the summary.
std::string shown(const online::TrajectoryResponse& response, base::OutputFormat format, bool full,
                  base::UnitSystem units = base::UnitSystem::Imperial) {
  std::ostringstream out;
  const CommandOutcome outcome = display_api_trajectory_result(out, response, format, units, full);
  EXPECT_TRUE(outcome);
  if (outcome) {
    EXPECT_EQ(outcome->refusal, "");
  }
  return out.str();
}

TEST(OnlineDisplay, CorrectionsAcrossTheFormats) {
  online::TrajectoryResponse response;
  // Five names are given. The table shows only the first three, each cut to 32 characters to fit
  // the box. CSV joins all five with semicolons, and JSON lists them all.
  response.corrections_applied = std::vector<std::string>{
      "one", "a correction name longer than thirty-two characters", "three", "four", "five"};
  const std::string table = shown(response, base::OutputFormat::Table, false);
  EXPECT_NE(table.find("║   • a correction name longer than th ║\n"), std::string::npos) << table;
  EXPECT_NE(table.find("║   • three                            ║\n"), std::string::npos);
  EXPECT_EQ(table.find("four"), std::string::npos);
  EXPECT_NE(shown(response, base::OutputFormat::Csv, false)
                .find("ml_corrections,one;a correction name longer than thirty-two characters;three;four;five,\n"),
            std::string::npos);
  EXPECT_NE(shown(response, base::OutputFormat::Json, false).find("\"five\""), std::string::npos);

  // An empty list removes the table section entirely, but JSON still writes an empty array.
  response.corrections_applied = std::vector<std::string>{};
  EXPECT_EQ(shown(response, base::OutputFormat::Table, false).find("ML Corrections"), std::string::npos);
  EXPECT_NE(shown(response, base::OutputFormat::Json, false).find("\"ml_corrections_applied\": []"), std::string::npos);
}

TEST(OnlineDisplay, EmptyAnswerAndNonFiniteValues) {
  online::TrajectoryResponse response;
  // Non-finite values print literally as NaN and inf in the table and CSV, but as null in JSON.
  response.time_of_flight = std::nan("");
  response.bc_confidence = std::numeric_limits<double>::infinity();
  const std::string table = shown(response, base::OutputFormat::Table, true);
  EXPECT_NE(table.find("║ Time of Flight:         NaN s          ║"), std::string::npos) << table;
  EXPECT_NE(table.find("║ BC Confidence:          inf%           ║"), std::string::npos) << table;
  // With no points, the full table has no trajectory section and the full CSV is its header alone.
  EXPECT_EQ(table.find("Trajectory Points"), std::string::npos);
  EXPECT_EQ(shown(response, base::OutputFormat::Csv, true),
            "range_yd,drop_in,drift_in,velocity_fps,energy_ft-lb,time_s\n");
  // The summary CSV prints an unset zero angle as 0.0000 at four decimals.
  EXPECT_EQ(shown(response, base::OutputFormat::Csv, false, base::UnitSystem::Metric),
            "metric,value,unit\nsource,api,\ntime_of_flight,NaN,s\nzero_angle,0.0000,degrees\nbc_confidence,inf,%\n");
  const std::string json = shown(response, base::OutputFormat::Json, true);
  EXPECT_NE(json.find("\"time_of_flight\": null"), std::string::npos) << json;
  EXPECT_NE(json.find("\"bc_confidence\": null"), std::string::npos);
  EXPECT_NE(json.find("\"trajectory\": []"), std::string::npos);
  EXPECT_NE(json.find("\"max_ordinate\": null"), std::string::npos);
}

TEST(OnlineDisplay, MetricCsvHeaderAndConfidence) {
  online::TrajectoryResponse response;
  // bc_confidence is a fraction: 0.873 prints as 87.30 in CSV and 87.3% in the table, and stays
  // 0.873 in JSON.
  response.bc_confidence = 0.873;
  response.trajectory.push_back({91.44, -0.1, 0.02, 700.0, 2500.0, 0.13});
  // Metric point rows use two decimals, except time, which uses four.
  EXPECT_EQ(shown(response, base::OutputFormat::Csv, true, base::UnitSystem::Metric),
            "range_m,drop_m,drift_m,velocity_m/s,energy_J,time_s\n91.44,-0.10,0.02,700.00,2500.00,0.1300\n");
  EXPECT_NE(shown(response, base::OutputFormat::Csv, false).find("bc_confidence,87.30,%\n"), std::string::npos);
  EXPECT_NE(shown(response, base::OutputFormat::Table, false).find("87.3%"), std::string::npos);
  EXPECT_NE(shown(response, base::OutputFormat::Json, false).find("\"bc_confidence\": 0.873"), std::string::npos);
}

TEST(OnlineComparison, RowsWithoutALocalResult) {
  online::TrajectoryResponse response;
  response.trajectory.push_back({91.44, -0.0254, 0, 700, 0, 0.1});
  std::ostringstream out;
  // With no local result, each row's local drop reads "error" and its delta "---". The API drop of
  // -0.0254 m still prints at two decimals as -0.03.
  write_api_comparison(out, response, nullptr, 0.05, base::UnitSystem::Metric);
  EXPECT_NE(out.str().find("║ Range m │ API Drop │Local Drop│  Δ Drop  ║\n"), std::string::npos);
  EXPECT_NE(out.str().find("║     91.4 │    -0.03 │  error   │    ---   ║\n"), std::string::npos) << out.str();
}

}  // namespace
}  // namespace orvane::commands
