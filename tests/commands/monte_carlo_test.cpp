/*
 * Checks how the Monte Carlo command turns a typed target size into a rectangle or circle in
 * metres, reduces a set of runs to summary statistics, and prints those statistics and a WEZ sweep
 * report as a boxed table, CSV and JSON. One three-run fixture feeds the summary tests: one run
 * has a NaN velocity and another carries the shortfall marker. A three-row report fixture feeds
 * the WEZ printers. Expected outputs are compared as whole strings, so any change to widths,
 * precision or labels in the printers must be matched here.
 */
#include "commands/monte_carlo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::commands {
namespace {

// Marks an impact velocity that a run did not produce: the summary's min and max must skip it,
// while the mean comes out NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TargetSize, RectanglesAndCircles) {
  // The separator may be either case and may have spaces, tabs or newlines around it. Imperial
  // inputs are inches, scaled by 0.0254 to metres.
  for (const char* text : {"18x30", "18X30", " 18 x 30 ", "\t18x 30\n"}) {
    SCOPED_TRACE(text);
    auto size = parse_target_size(text, base::UnitSystem::Imperial);
    ASSERT_TRUE(size) << size.error();
    const auto* box = std::get_if<analysis::WezRectangle>(&*size);
    ASSERT_NE(box, nullptr);
    // Exact comparison: the parsed width must equal 18 * 0.0254 exactly, not just approximately.
    EXPECT_EQ(box->width_m, 18 * 0.0254);
    EXPECT_EQ(box->height_m, 30 * 0.0254);
  }
  // Metric inputs are centimetres, so 45 becomes 0.45 m.
  auto metric_box = parse_target_size("45x76.2", base::UnitSystem::Metric);
  ASSERT_TRUE(metric_box);
  EXPECT_EQ(std::get<analysis::WezRectangle>(*metric_box).width_m, 45 * 0.01);
  // A single number is read as a circle's radius, so 12 in gives a radius of 0.3048 m.
  auto circle = parse_target_size("12", base::UnitSystem::Imperial);
  ASSERT_TRUE(circle);
  EXPECT_EQ(std::get<analysis::WezCircle>(*circle).radius_m, 12 * 0.0254);
  // Scientific notation parses too: "1e1" in metric is 10 cm, a radius of 0.1 m.
  EXPECT_EQ(std::get<analysis::WezCircle>(*parse_target_size("1e1", base::UnitSystem::Metric)).radius_m, 10 * 0.01);
}

TEST(TargetSize, Refusals) {
  // Each message is checked verbatim. Offending text is quoted after trimming, so " 1x2x3 "
  // appears as "1x2x3". The empty width in "x30" is quoted as "". NaN is echoed as "NaN" whatever
  // case was typed.
  const std::pair<const char*, const char*> cases[] = {
      {"", "expected a size like \"18x30\" or a single radius like \"12\""},
      {"  ", "expected a size like \"18x30\" or a single radius like \"12\""},
      {"abc", "\"abc\" is not a number or a WIDTHxHEIGHT pair"},
      {" 1x2x3 ", "\"1x2x3\" has more than one 'x' separator; expected WIDTHxHEIGHT or a single radius"},
      {"x30", "\"\" is not a valid width"},
      {"18 x thirty", "\"thirty\" is not a valid height"},
      {"0x30", "width and height must be positive, finite numbers, got 0x30"},
      {"nanX30", "width and height must be positive, finite numbers, got NaNx30"},
      {"18x-inf", "width and height must be positive, finite numbers, got 18x-inf"},
      {"0", "radius must be a positive, finite number, got 0"},
      {"-2.5", "radius must be a positive, finite number, got -2.5"},
      {"inf", "radius must be a positive, finite number, got inf"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    auto size = parse_target_size(text, base::UnitSystem::Imperial);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error(), message);
  }
}

// The second run has no impact velocity and its vertical coordinate is the shortfall marker, so it
// counts as falling short of the target plane.
engine::MonteCarloResults three_runs() {
  engine::MonteCarloResults results;
  results.ranges = {400.0, 410.0, 420.0};
  results.impact_velocities = {600.0, kNaN, 590.0};
  // The first run's offsets 0.3 and 0.4 give a miss distance of 0.5 m and the third's give 0.1 m.
  // Only the third falls inside the 0.2 threshold used below: one hit in three runs.
  results.impact_positions = {{0.0, 0.3, 0.4}, {0.0, engine::kShortfallMarkerM, 0.0}, {0.0, 0.0, 0.1}};
  return results;
}

TEST(MonteCarloSummary, StatisticsOfTheRuns) {
  const MonteCarloSummary s = summarize_monte_carlo(three_runs(), 0.2);
  EXPECT_EQ(s.mean_range_m, 410.0);
  // Population form: the squared deviations 100, 0 and 100 sum to 200 and are divided by 3 runs,
  // not 2, giving sqrt(66.67) ≈ 8.165.
  EXPECT_DOUBLE_EQ(s.std_range_m, std::sqrt(200.0 / 3.0));  // population form
  EXPECT_EQ(s.min_range_m, 400.0);
  EXPECT_EQ(s.max_range_m, 420.0);
  EXPECT_TRUE(std::isnan(s.mean_impact_velocity_mps));
  EXPECT_EQ(s.min_impact_velocity_mps, 590.0);  // NaN skipped
  EXPECT_EQ(s.max_impact_velocity_mps, 600.0);
  // Only runs that reached the plane enter the CEP; the expected 0.5 equals the first run's miss
  // distance.
  EXPECT_DOUBLE_EQ(*s.cep_m, 0.5);
  EXPECT_DOUBLE_EQ(s.target_shortfall_fraction, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(*s.hit_probability, 1.0 / 3.0);
  // With no threshold, no hit probability is computed at all.
  EXPECT_EQ(summarize_monte_carlo(three_runs(), std::nullopt).hit_probability, std::nullopt);

  // With no runs the mean is NaN, and min and max stay at their starting infinities.
  const MonteCarloSummary empty = summarize_monte_carlo({}, std::nullopt);
  EXPECT_TRUE(std::isnan(empty.mean_range_m));
  EXPECT_EQ(empty.min_range_m, std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.max_range_m, -std::numeric_limits<double>::infinity());
}

TEST(MonteCarloSummary, TableJsonAndCsv) {
  const MonteCarloSummary s = summarize_monte_carlo(three_runs(), 0.2);
  // The box prints NaN literally and shows fractions as percentages to one decimal, so 1/3 appears
  // as 33.3 %.
  EXPECT_EQ(monte_carlo_summary_text(s, 3),
            "╔════════════════════════════════════════╗\n"
            "║      MONTE CARLO RESULTS               ║\n"
            "║      3 simulations                   ║\n"
            "╠════════════════════════════════════════╣\n"
            "║ Mean Range:          410.00 m          ║\n"
            "║ Std Dev Range:         8.16 m          ║\n"
            "║ Mean Impact Vel:        NaN m/s        ║\n"
            "║ Std Dev Velocity:       NaN m/s        ║\n"
            "║ CEP (arrivals):        0.50 m          ║\n"
            "║ Target Shortfall:      33.3 %          ║\n"
            "║ Hit Probability:       33.3 %          ║\n"
            "╚════════════════════════════════════════╝\n");
  // Clearing both optionals shows how absence is printed: the CEP line reads N/A, and the
  // hit-probability line is dropped rather than left blank.
  MonteCarloSummary short_of_plane = s;
  short_of_plane.cep_m.reset();
  short_of_plane.hit_probability.reset();
  const std::string table = monte_carlo_summary_text(short_of_plane, 1000);
  EXPECT_NE(table.find("║      1000 simulations                   ║\n"), std::string::npos);
  EXPECT_NE(table.find("║ CEP (arrivals):         N/A            ║\n"), std::string::npos);
  EXPECT_EQ(table.find("Hit Probability"), std::string::npos);

  // NaN values and absent optionals become null. Other doubles print with full precision
  // (8.16496580927726), and whole numbers keep a trailing .0.
  EXPECT_EQ(monte_carlo_json_text(short_of_plane),
            "{\n"
            "  \"mean_range\": 410.0,\n"
            "  \"std_range\": 8.16496580927726,\n"
            "  \"mean_impact_velocity\": null,\n"
            "  \"std_impact_velocity\": null,\n"
            "  \"cep\": null,\n"
            "  \"target_shortfall_fraction\": 0.3333333333333333,\n"
            "  \"hit_probability\": null\n"
            "}\n");
  // The CSV holds only range and velocity statistics, at two decimals, with NaN written literally.
  EXPECT_EQ(monte_carlo_statistics_csv(s),
            "range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std\n"
            "400.00,420.00,410.00,8.16,590.00,600.00,NaN,NaN\n");
}

// The three rows are: one with a wind-call dominant source and its shares; a zero-probability row
// whose attribution is unavailable; and a full-hit row with attribution but no dominant source.
analysis::WezReport printed_report() {
  analysis::WezReport report;
  report.target_size = analysis::WezRectangle{0.4572, 0.762};
  report.wind_speed_std_mps = 0.44704;
  report.wind_call_error_mps = 0.89408;
  // Quadrature: sqrt(0.44704² + 0.89408²) = 1.0 m/s, which the imperial header prints as 2.24 mph.
  report.combined_wind_speed_std_mps = std::hypot(0.44704, 0.89408);
  report.num_sims_per_step = 1000;
  report.rows = {
      {182.88, 0.9876, analysis::WezErrorSource::WindCall, 0.61234, 0.2, 0.18766, false},
      {914.4, 0.0, std::nullopt, 0.0, 0.0, 0.0, true},
      {1000.0, 1.0, std::nullopt, 0.0, 0.0, 0.0, false},
  };
  return report;
}

TEST(WezOutput, TableCsvAndJson) {
  const analysis::WezReport report = printed_report();
  // The true flag selects imperial ranges: 182.88 m / 0.9144 = 200.0 yd and 1000 m = 1093.6 yd. An
  // unavailable attribution prints as "n/a", while an available one with no source prints as
  // "none".
  EXPECT_EQ(wez_table_text(report, true),
            "WEZ sweep: 1000 sims/step, wind call 2.00 mph + wind std 1.00 mph (quadrature) = 2.24 mph effective\n"
            "┌────────────┬──────────┬───────────────┬───────────┬───────────┬───────────┐\n"
            "│ Range (yd) │  P(hit)  │ Dominant      │ Wind call │  MV SD    │ Other/grp │\n"
            "├────────────┼──────────┼───────────────┼───────────┼───────────┼───────────┤\n"
            "│      200.0 │    98.8% │ wind call     │     61.2% │     20.0% │     18.8% │\n"
            "│     1000.0 │     0.0% │ n/a           │      0.0% │      0.0% │      0.0% │\n"
            "│     1093.6 │   100.0% │ none          │      0.0% │      0.0% │      0.0% │\n"
            "└────────────┴──────────┴───────────────┴───────────┴───────────┴───────────┘\n");
  const std::string metric = wez_table_text(report, false);
  EXPECT_EQ(metric.substr(0, metric.find('\n')),
            "WEZ sweep: 1000 sims/step, wind call 0.89 m/s + wind std 0.45 m/s (quadrature) = 1.00 m/s effective");
  // In metric the unit label is padded to the same width, as "( m)".
  EXPECT_NE(metric.find("│ Range ( m) │"), std::string::npos);
  EXPECT_NE(metric.find("│      182.9 │    98.8% │"), std::string::npos);
  // CSV shares use four decimals and name the source in words with a space. JSON, checked below,
  // uses "wind_call" and null instead.
  EXPECT_EQ(wez_csv_text(report, false),
            "range,p_hit,dominant_error_source,wind_call_share,mv_sd_share,other_share\n"
            "182.88,0.9876,wind call,0.6123,0.2000,0.1877\n"
            "914.40,0.0000,n/a,0.0000,0.0000,0.0000\n"
            "1000.00,1.0000,none,0.0000,0.0000,0.0000\n");
  EXPECT_NE(wez_csv_text(report, true).find("\n200.00,0.9876,wind call,"), std::string::npos);
  const std::string json = wez_json_text(report);
  // rfind at position 0 works as a starts-with test on the JSON text.
  EXPECT_EQ(json.rfind("{\n  \"target_size\": {\n    \"width_m\": 0.4572,\n    \"height_m\": 0.762\n  },\n"
                       "  \"wind_speed_std_mps\": 0.44704,\n  \"wind_call_error_mps\": 0.89408,\n",
                       0),
            0u);
  EXPECT_NE(json.find("\"num_sims_per_step\": 1000,\n  \"rows\": [\n    {\n      \"range_m\": 182.88,\n"
                      "      \"p_hit\": 0.9876,\n      \"dominant_error_source\": \"wind_call\",\n"),
            std::string::npos);
  EXPECT_NE(json.find("\"dominant_error_source\": null,\n      \"wind_call_share\": 0.0,\n      \"mv_sd_share\": 0.0,\n"
                      "      \"other_share\": 0.0,\n      \"attribution_unavailable\": true\n"),
            std::string::npos);
  EXPECT_EQ(json.back(), '\n');
  analysis::WezReport circle = report;
  circle.target_size = analysis::WezCircle{0.3};
  // A circular target serialises only its radius in place of width and height.
  EXPECT_EQ(wez_json_text(circle).rfind("{\n  \"target_size\": {\n    \"radius_m\": 0.3\n  },\n", 0), 0u);
}

}  // namespace
}  // namespace orvane::commands
