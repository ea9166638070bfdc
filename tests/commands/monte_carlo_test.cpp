#include "commands/monte_carlo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::cli {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TargetSize, RectanglesAndCircles) {
  for (const char* text : {"18x30", "18X30", " 18 x 30 ", "\t18x 30\n"}) {
    SCOPED_TRACE(text);
    auto size = parse_target_size(text, UnitSystem::Imperial);
    ASSERT_TRUE(size) << size.error();
    const auto* box = std::get_if<WezRectangle>(&*size);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->width_m, 18 * 0.0254);
    EXPECT_EQ(box->height_m, 30 * 0.0254);
  }
  auto metric_box = parse_target_size("45x76.2", UnitSystem::Metric);
  ASSERT_TRUE(metric_box);
  EXPECT_EQ(std::get<WezRectangle>(*metric_box).width_m, 45 * 0.01);
  auto circle = parse_target_size("12", UnitSystem::Imperial);
  ASSERT_TRUE(circle);
  EXPECT_EQ(std::get<WezCircle>(*circle).radius_m, 12 * 0.0254);
  EXPECT_EQ(std::get<WezCircle>(*parse_target_size("1e1", UnitSystem::Metric)).radius_m, 10 * 0.01);
}

TEST(TargetSize, Refusals) {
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
    auto size = parse_target_size(text, UnitSystem::Imperial);
    ASSERT_FALSE(size);
    EXPECT_EQ(size.error(), message);
  }
}

cli_api::MonteCarloResults three_runs() {
  cli_api::MonteCarloResults results;
  results.ranges = {400.0, 410.0, 420.0};
  results.impact_velocities = {600.0, kNaN, 590.0};
  results.impact_positions = {{0.0, 0.3, 0.4}, {0.0, cli_api::kShortfallMarkerM, 0.0}, {0.0, 0.0, 0.1}};
  return results;
}

TEST(MonteCarloSummary, StatisticsOfTheRuns) {
  const MonteCarloSummary s = summarize_monte_carlo(three_runs(), 0.2);
  EXPECT_EQ(s.mean_range_m, 410.0);
  EXPECT_DOUBLE_EQ(s.std_range_m, std::sqrt(200.0 / 3.0));  // population form
  EXPECT_EQ(s.min_range_m, 400.0);
  EXPECT_EQ(s.max_range_m, 420.0);
  EXPECT_TRUE(std::isnan(s.mean_impact_velocity_mps));
  EXPECT_EQ(s.min_impact_velocity_mps, 590.0);  // NaN skipped
  EXPECT_EQ(s.max_impact_velocity_mps, 600.0);
  EXPECT_DOUBLE_EQ(*s.cep_m, 0.5);
  EXPECT_DOUBLE_EQ(s.target_shortfall_fraction, 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(*s.hit_probability, 1.0 / 3.0);
  EXPECT_EQ(summarize_monte_carlo(three_runs(), std::nullopt).hit_probability, std::nullopt);

  const MonteCarloSummary empty = summarize_monte_carlo({}, std::nullopt);
  EXPECT_TRUE(std::isnan(empty.mean_range_m));
  EXPECT_EQ(empty.min_range_m, std::numeric_limits<double>::infinity());
  EXPECT_EQ(empty.max_range_m, -std::numeric_limits<double>::infinity());
}

TEST(MonteCarloSummary, TableJsonAndCsv) {
  const MonteCarloSummary s = summarize_monte_carlo(three_runs(), 0.2);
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
  MonteCarloSummary short_of_plane = s;
  short_of_plane.cep_m.reset();
  short_of_plane.hit_probability.reset();
  const std::string table = monte_carlo_summary_text(short_of_plane, 1000);
  EXPECT_NE(table.find("║      1000 simulations                   ║\n"), std::string::npos);
  EXPECT_NE(table.find("║ CEP (arrivals):         N/A            ║\n"), std::string::npos);
  EXPECT_EQ(table.find("Hit Probability"), std::string::npos);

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
  EXPECT_EQ(monte_carlo_statistics_csv(s),
            "range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std\n"
            "400.00,420.00,410.00,8.16,590.00,600.00,NaN,NaN\n");
}

}  // namespace
}  // namespace orvane::cli
