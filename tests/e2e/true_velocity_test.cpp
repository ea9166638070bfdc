// The true-velocity command end to end: key lines and statuses for a table
// of command lines (local truing, the multi-observation fit, the checks of
// the observations), metric input, and the JSON of both modes. The online
// road and the BC5D tables are tested in online_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// 175 gr .308 G7, BC 0.243 unless given.
std::vector<std::string> true_velocity(std::vector<std::string> extra, const char* bc = "0.243") {
  // Builds the argument list for a 175 gr .308 bullet with a G7 BC. The fixed bullet flags come
  // first and the caller's flags are appended after them, so each case spells out only what
  // differs: drop, range, mode and output. The fit cases pass "0.3" in place of the default BC.
  std::vector<std::string> args = {"true-velocity", "-b", bc, "--drag-model", "g7", "-m", "175",
                                   "-d", "0.308"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// One row of the table: a name for SCOPED_TRACE, the arguments, the expected exit status, and
// substrings that stdout and stderr must each contain. Only substrings are checked, not whole
// streams.
struct Case {
  const char* name;
  std::vector<std::string> args;
  // The two pdf rows expect 0 even though they print an error, because the refusal comes after the
  // calculation has run.
  int status;
  std::vector<std::string> out_has;
  std::vector<std::string> err_has;
};

// Only the message prefix, without the "(got ...)" tail, for the case where just the refusal
// matters and not how the negative value is printed.
constexpr const char* kRangeFault = "Error: \"observation range must be a positive finite distance";

// Some rows check ordering. "--range 0" together with "--temperature 900" must report the range,
// not the temperature, so the range check runs first. "--range=-600" without --offline must fail
// before the online road is tried.
TEST(TrueVelocityCommand, KeyLinesAndStatuses) {
  // In the fit rows, --measured-drop with --range is itself one observation, so two --observed
  // flags make three. Reusing 600 in --observed trips the duplicate-range check. A zero first drop
  // is refused in the fit, although the local mode still answers it.
  const Case cases[] = {
      {"local truing",
       true_velocity({"--measured-drop", "5", "--range", "600", "--offline"}),
       0,
       {"║           VELOCITY TRUING RESULTS                          ║\n",
        "║  Measured Drop:                 5.00 MIL                  ║\n"},
       {"Calculating effective velocity locally...\n"}},
      {"chronograph adjustment",
       true_velocity({"--measured-drop", "5", "--range", "600", "--offline", "--chrono-velocity",
                      "2600"}),
       0,
       {"║  Adjustment from Chrono:    ", "║  Adjustment Percentage:     "},
       {}},
      {"zero range is refused before anything else",
       true_velocity({"--measured-drop", "5", "--range", "0", "--offline", "--temperature", "900"}),
       1,
       {},
       {"Error: \"observation range must be a positive finite distance (got 0)\"\n"}},
      {"infinite range",
       true_velocity({"--measured-drop", "5", "--range", "inf", "--offline"}),
       1,
       {},
       {"Error: \"observation range must be a positive finite distance (got inf)\"\n"}},
      {"negative range before the online road",
       true_velocity({"--measured-drop", "5", "--range=-600"}),
       1,
       {},
       {kRangeFault}},
      {"NaN drop",
       true_velocity({"--measured-drop", "NaN", "--range", "600", "--offline"}),
       1,
       {},
       {"Error: \"observation drop must be finite\"\n"}},
      {"a zero drop still gets an answer",
       true_velocity({"--measured-drop", "0", "--range", "600", "--offline", "-o", "csv"}),
       0,
       {",fps,,,low,13,"},
       {}},
      {"temperature out of range",
       true_velocity({"--measured-drop", "5", "--range", "600", "--offline", "--temperature",
                      "900"}),
       1,
       {},
       {"Error: \"--temperature 900 F is out of range"}},
      {"a range out of reach",
       true_velocity({"--measured-drop", "5", "--range", "5000", "--offline"}),
       1,
       {},
       {"Error: Local calculation failed: Trajectory didn't reach target range\n"}},
      {"pdf is refused after the calculation",
       true_velocity({"--measured-drop", "5", "--range", "600", "--offline", "-o", "pdf"}),
       0,
       {},
       {"Error: PDF output is not supported for velocity truing results.\n"
        "Hint: Use --output json, --output csv, or --output table instead.\n"}},
      {"three observations, the online options unused",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "300:1.5",
                      "--observed", "900:9.5", "--offline-fallback"},
                     "0.3"),
       0,
       {"=== VELOCITY + BC TRUING (multi-observation) ===\n",
        "  Range (yd)  Observed (mil)  Predicted (mil)   Resid (mil)\n"},
       {"Fitting 3 observations (joint MV+BC calibration)...\n"}},
      {"a malformed observation",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "900"}),
       1,
       {},
       {"Error: \"invalid --observed '900': expected RANGE:DROP (e.g. 600:5.1)\"\n"}},
      {"a repeated range",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "600:5.2"}),
       1,
       {},
       {"Error: \"duplicate observation range (600.000 yd internal): each observation must be "
        "at a distinct range\"\n"}},
      {"a zero first drop in the fit",
       true_velocity({"--measured-drop", "0", "--range", "600", "--observed", "900:9"}),
       1,
       {},
       {"Error: \"observation drop must be non-zero (a zero drop carries no truing "
        "information)\"\n"}},
      {"an observation out of reach",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "5000:80"}),
       1,
       {},
       {"Error: \"Trajectory didn't reach target range\"\n"}},
      {"an engine error keeps its own form",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "900:9.5",
                      "--zero-distance", "20000"}),
       1,
       {},
       {"Error: OrvaneError { message: \"Cannot find zero angle"}},
      {"the fit refuses pdf too",
       true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "900:9.5", "-o",
                      "pdf"}),
       0,
       {},
       {"Error: PDF output is not supported for velocity truing results.\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh TempHome for each case, so no files written by one run can change the next.
    TempHome home;
    const RunResult r = run_orvane(home, c.args);
    // On a wrong status, stderr is printed so the failure shows why.
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const auto& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
    for (const auto& text : c.err_has) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    // Stdout must be empty whenever the run fails or the row expects nothing there. So the pdf
    // rows also prove that the refusal writes nothing to stdout despite their 0 status.
    if (c.status != 0 || c.out_has.empty()) {
      EXPECT_EQ(r.out, "") << r.out;
    }
  }
}

// Takes args by value and appends "-o json" last, requires status 0, and parses stdout.
// nlohmann::json::parse throws on text that is not JSON, which fails the test.
nlohmann::json json_run(const TempHome& home, std::vector<std::string> args) {
  args.insert(args.end(), {"-o", "json"});
  const RunResult r = run_orvane(home, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

// Each value in metric_shot is the imperial run's value converted. 600 yd × 0.9144 = 548.64 m, 100
// yd = 91.44 m, 0.308 in × 25.4 = 7.8232 mm, 2 in = 50.8 mm, 2600 ft/s × 0.3048 = 792.48 m/s, and
// 175 gr = 11.33980925 g.
TEST(TrueVelocityCommand, MetricInputIsTheSameShot) {
  // 600 yd, 100 yd zero, 175 gr, 0.308 in, 2 in sight, 2600 ft/s chrono in
  // metric units; the command's own --units and the global one agree.
  TempHome home;
  // The imperial reference run, which also gives the chronograph value, so the adjustment fields
  // are present for the comparison.
  const auto imperial = json_run(
      home, true_velocity({"--measured-drop", "5", "--range", "600", "--offline",
                           "--chrono-velocity", "2600"}));
  const std::vector<std::string> metric_shot = {
      "--measured-drop", "5", "--range", "548.64", "--zero-distance", "91.44", "-m", "11.33980925",
      "-d", "7.8232", "--sight-height", "50.8", "--chrono-velocity", "792.48", "--offline",
      "--temperature", "15", "--pressure", "1013.2078"};
  // Metric selected by the subcommand's own --units flag.
  std::vector<std::string> own = {"true-velocity", "-b", "0.243", "--drag-model", "g7", "--units",
                                  "metric"};
  own.insert(own.end(), metric_shot.begin(), metric_shot.end());
  // Metric selected by the global -u flag, placed before the subcommand.
  std::vector<std::string> global = {"-u", "metric", "true-velocity", "-b", "0.243",
                                     "--drag-model", "g7"};
  global.insert(global.end(), metric_shot.begin(), metric_shot.end());
  const auto metric = json_run(home, own);
  // The two placements must give byte-for-byte identical JSON, not just close values.
  EXPECT_EQ(metric, json_run(home, global));

  EXPECT_EQ(metric["velocity_unit"], "m/s");
  // Velocities are converted from ft/s with 0.3048 and allowed 0.2 m/s. The percentage has no
  // unit, so it is compared directly within 0.05.
  EXPECT_NEAR(metric["effective_velocity"].get<double>(),
              imperial["effective_velocity"].get<double>() * 0.3048, 0.2);
  EXPECT_NEAR(metric["velocity_adjustment"].get<double>(),
              imperial["velocity_adjustment"].get<double>() * 0.3048, 0.2);
  EXPECT_NEAR(metric["adjustment_percent"].get<double>(),
              imperial["adjustment_percent"].get<double>(), 0.05);
}

TEST(TrueVelocityCommand, JsonOfBothModes) {
  TempHome home;
  const auto single = json_run(home, true_velocity({"--measured-drop", "5", "--range", "600",
                                                    "--offline"}));
  // Without --chrono-velocity the single-shot JSON has no velocity_adjustment key at all. The
  // effective velocity for 5 mil at 600 yd lies within 2543 ± 25 ft/s.
  EXPECT_EQ(single["measured_drop_mil"], 5.0);
  EXPECT_EQ(single["used_bc_table"], false);
  EXPECT_FALSE(single.contains("velocity_adjustment"));
  EXPECT_NEAR(single["effective_velocity"].get<double>(), 2543.0, 25.0);

  const auto fit = json_run(
      home, true_velocity({"--measured-drop", "5", "--range", "600", "--observed", "300:1.5",
                           "--observed", "900:9.5", "--drop-unit", "mil"},
                          "0.3"));
  // The fit's legend records its units; --drop-unit mil is given explicitly here.
  EXPECT_EQ(fit["legend"]["units"], nlohmann::json({{"drop", "mil"}, {"range", "yd"},
                                                    {"velocity", "fps"}}));
  ASSERT_EQ(fit["observations"].size(), 3u);
  // Index 1 is 300 yd, which matches the command-line order with the --range/--measured-drop pair
  // first (600, 300, 900); sorted by range, index 1 would be 600.
  EXPECT_EQ(fit["observations"][1]["range_yd"], 300.0);
  // input_bc echoes the -b value of 0.3 given to the fit.
  EXPECT_EQ(fit["input_bc"], 0.3);
  EXPECT_TRUE(fit.contains("rms_residual_mil"));
}

}  // namespace
}  // namespace orvane::testing
