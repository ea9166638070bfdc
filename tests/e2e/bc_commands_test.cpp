// zero, estimate-bc and generate-bc-segments end to end: statuses, key
// lines and exact messages for a table of command lines, and golden files
// (support/golden.h) for every output form.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/text_format.h"
#include "engine/cli_api.h"
#include "support/golden.h"
#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// Runs the zero, estimate-bc and generate-bc-segments commands through run_orvane in a temporary
// home and checks exit status, the whole of standard error, and chosen output lines. Command lines
// are built by appending option lists to fixed base commands with with. run_cases drives the table
// tests, point-blank range is checked against a separate fine-step engine solve, and GoldenOutputs
// compares each output form with its golden file. Several cases pin down the order in which errors
// are reported, such as an unreachable target before the PDF refusal.
std::vector<std::string> with(std::vector<std::string> base, const std::vector<std::string>& extra) {
  base.insert(base.end(), extra.begin(), extra.end());
  return base;
}

// Without -u these run in imperial units, as the Fahrenheit range in the temperature error shows.
const std::vector<std::string> kZero = {"zero", "-v", "2700", "-b", "0.475", "-m", "175", "-d",
                                        "0.308", "--target-distance", "100"};
const std::vector<std::string> kSegments = {"generate-bc-segments", "-b", "0.475", "-m", "175",
                                            "-d", "0.308"};
const std::vector<std::string> kEstimate = {"estimate-bc", "-v", "2700", "-m", "175", "-d", "0.308"};
// Dope-card drops (zeroed at 100 yd) and chronograph speeds of a 175 gr .308.
const std::vector<std::string> kDopeCard = {"--data", "100,0;300,14;500,55;600,95"};
const std::vector<std::string> kSpeeds = {"--velocity-data", "100,2500;300,2150;500,1830"};

constexpr const char* kPdfHint = "Hint: Use --output json, --output csv, or --output table instead.\n";
// The exact standard-error text when the fit cannot use the data, shared by the non-number and
// infinite inputs.
const std::string kUnusable =
    "Error: OrvaneError { message: \"Unable to estimate BC from provided data. Check that the "
    "values and units are correct.\" }\n";
// Expected when one drop is near zero at some distance and --zero-range is absent; the second line
// is indented under the message text.
const std::string kZeroedWarning =
    "Warning: your drop data looks zeroed near 100 yd (a point has ~0 drop), but --zero-range was "
    "not given.\n         Dope-card drops are below line of sight; pass --zero-range 100 for an "
    "accurate BC. Without it, drop is treated as bore-referenced (flat fire).\n";

// Every out_has text must appear in standard output and no out_lacks text may; err must match
// standard error exactly.
struct Case {
  const char* name;
  std::vector<std::string> args;
  int status;
  std::vector<std::string> out_has;
  std::string err;  // the whole of standard error
  std::vector<std::string> out_lacks = {};
};

// All cases share one home. A non-zero status, or pdf as the last argument, must leave standard
// output empty; this also covers the PDF refusals that exit with 0.
void run_cases(const TempHome& home, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_orvane(home, c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err, c.err);
    for (const auto& text : c.out_has) EXPECT_NE(r.out.find(text), std::string::npos) << r.out;
    for (const auto& text : c.out_lacks) EXPECT_EQ(r.out.find(text), std::string::npos) << text;
    if (c.status != 0 || c.args.back() == "pdf") {
      EXPECT_EQ(r.out, "");
    }
  }
}

TEST(ZeroCommand, KeyLinesAndMessages) {
  TempHome home;
  const auto deck = home.path() / "deck.csv";
  // A four-row Mach/Cd table written into the home for the custom drag-deck case.
  std::ofstream(deck) << "mach,cd\n0.5,0.25\n1.0,0.45\n2.0,0.35\n3.0,0.3\n";
  // Shows that temperature is range-checked before pressure, and that an unreachable target is
  // reported before PDF is refused.
  run_cases(home, {
      {"metric sight height defaults to 50 mm",
       {"-u", "metric", "zero", "-v", "850", "-b", "0.45", "-m", "11", "-d", "7.82",
        "--target-distance", "100"},
       0,
       {"║ Target Distance:      100.0 m         ║\n", "║ Sight Height:         0.050 m         ║\n"},
       ""},
      {"a negative target height",
       with(kZero, {"--target-height", "-0.01", "-o", "csv"}), 0, {"metric,value,unit\n"}, ""},
      {"a custom drag deck", with(kZero, {"--drag-table", deck.string()}), 0,
       {"ZERO CALCULATION"}, ""},
      {"temperature is checked before pressure",
       with(kZero, {"--temperature", "393", "--pressure", "40"}), 1, {},
       "Error: \"--temperature 393 F is out of range (expected ~-148..392 F for imperial "
       "units)\"\n"},
      {"metric pressure", with({"-u", "metric"}, with(kZero, {"--pressure", "1100.5"})), 1, {},
       "Error: \"--pressure 1100.5 hPa is out of range (expected ~250..1100 hPa for metric "
       "units)\"\n"},
      {"unreadable drag deck", with(kZero, {"--drag-table", "/nonexistent/deck.csv"}), 1, {},
       "Error: could not read drag table /nonexistent/deck.csv: No such file or directory (os error 2)\n"},
      {"an unreachable target is reported before the PDF refusal",
       {"zero", "-v", "300", "-b", "0.2", "-m", "175", "-d", "0.308", "--target-distance", "5000",
        "-o", "pdf"},
       1, {},
       "Error: OrvaneError { message: \"Cannot find zero angle: trajectory cannot reach target "
       "distance at any angle\" }\n"},
      {"pdf is refused with success", with(kZero, {"-o", "pdf"}), 0, {},
       std::string("Error: PDF output is not supported for zero calculation.\n") + kPdfHint},
  });
}

TEST(ZeroCommand, LevelTargetNeedsTheZeroAngleAsSightAdjustment) {
  TempHome home;
  const RunResult level = run_orvane(home, with(kZero, {"-o", "json"}));
  ASSERT_EQ(level.status, 0) << level.err;
  // Returns the raw text of a member in pretty-printed JSON: it finds "key": and takes the rest of
  // that line. The +4 skips the two quotes, the colon and the space, and any trailing comma stays
  // in the text on both sides.
  auto member = [](const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\": ");
    return json.substr(at + key.size() + 4, json.find('\n', at) - at - key.size() - 4);
  };
  // On a level target the sight adjustment equals the zero angle; raising the target by 0.1 m
  // makes them differ.
  EXPECT_EQ(member(level.out, "sight_adjustment_moa"), member(level.out, "zero_angle_moa"));
  const RunResult raised = run_orvane(home, with(kZero, {"--target-height", "0.1", "-o", "json"}));
  EXPECT_NE(member(raised.out, "sight_adjustment_moa"), member(raised.out, "zero_angle_moa"));
}

// Where the zeroed path first falls 0.05 m below the line of sight, from a
// fixed-step RK4 solve at 1e-5 s of the shot the command describes (points a
// few millimetres apart), zeroed by the engine as the command zeroes it.
double fine_point_blank_range_m(engine::BallisticInputs inputs, double target_distance_m,
                                double target_height_m) {
  // Humidity is fixed at 50, while temperature, pressure and altitude come from the inputs.
  const engine::AtmosphericConditions atmosphere{inputs.temperature, inputs.pressure, 50.0,
                                                  inputs.altitude};
  // The zero aims at target height plus sight height, so heights are measured from the bore.
  auto angle = engine::calculate_zero_angle_with_conditions(
      inputs, {}, atmosphere, target_distance_m, target_height_m + inputs.sight_height);
  EXPECT_TRUE(angle);
  inputs.muzzle_angle = *angle;
  inputs.use_adaptive_rk45 = false;
  engine::TrajectorySolver solver(inputs, {}, atmosphere, false);
  // Three times the target distance leaves room for the path to leave the band; with adaptive RK45
  // off, the 1e-5 s step stays fixed.
  solver.max_range = 3.0 * target_distance_m;
  solver.time_step = 1e-5;
  auto path = solver.solve();
  EXPECT_TRUE(path);
  // The line of sight starts at sight height and climbs by the target height over the target
  // distance, so below_m is sight_height + x·slope − y.
  const double slope = target_height_m / target_distance_m;
  bool held = false;
  for (std::size_t i = 0; i < path->points.size(); ++i) {
    const auto& p = path->points[i].position;
    const double below_m = inputs.sight_height + p.x * slope - p.y;
    // held is set once a point lies within 0.05 m under the line; only a later point beyond that
    // ends the search, so a start below the band is skipped.
    if (below_m <= 0.05) {
      held = true;
    } else if (held) {
      const auto& q = path->points[i - 1].position;
      const double below_before_m = inputs.sight_height + q.x * slope - q.y;
      // Interpolates linearly between the last point inside the band and the first outside it, to
      // the distance where below_m equals 0.05.
      return q.x + (p.x - q.x) * (0.05 - below_before_m) / (below_m - below_before_m);
    }
  }
  ADD_FAILURE() << "the fine path never leaves the band";
  return 0.0;
}

TEST(ZeroCommand, PointBlankRangeIsWhereAFineSolveCrossesTheBand) {
  const struct {
    const char* name;
    bool imperial;
    double velocity, bc, mass, diameter, target_distance, target_height, sight_height;
    double metres_per_unit;
  } cases[] = {
      // 168 gr G1 0.5 at 2800 ft/s, 1.5 in sight, 100 yd zero: the first
      // point past the band lies at 177.2 yd, the crossing near 171 yd.
      {"imperial, level target", true, 2800, 0.5, 168, 0.308, 100, 0, 1.5, 0.9144},
      {"metric, raised target", false, 850, 0.45, 11, 7.82, 200, 0.1, 40, 1.0},
  };
  TempHome home;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Diameter and sight height are in inches for imperial and millimetres for metric; distances
    // use metres_per_unit, yards or metres.
    const double length_m = c.imperial ? 0.0254 : 0.001;
    engine::BallisticInputs inputs;
    inputs.bc_value = c.bc;
    // Imperial inputs convert at 0.3048 m per foot and 6.479891e-5 kg per grain; pressure is 29.92
    // inHg at 33.8639 hPa each, or 1013.25 hPa for metric.
    inputs.muzzle_velocity = c.imperial ? c.velocity * 0.3048 : c.velocity;
    inputs.bullet_mass = c.imperial ? c.mass * 6.479891e-5 : c.mass * 0.001;
    inputs.bullet_diameter = c.diameter * length_m;
    inputs.sight_height = c.sight_height * length_m;
    inputs.pressure = c.imperial ? 29.92 * 33.8639 : 1013.25;
    const double expected_m = fine_point_blank_range_m(inputs, c.target_distance * c.metres_per_unit,
                                                       c.target_height * c.metres_per_unit);
    auto number = [](double value) { return base::format_number(value); };
    const std::vector<std::string> args = {
        "-u", c.imperial ? "imperial" : "metric", "zero", "-v", number(c.velocity), "-b", number(c.bc),
        "-m", number(c.mass), "-d", number(c.diameter), "--target-distance", number(c.target_distance),
        "--target-height", number(c.target_height), "--sight-height", number(c.sight_height), "-o", "json"};
    const RunResult r = run_orvane(home, args);
    ASSERT_EQ(r.status, 0) << r.err;
    const double reported_m =
        nlohmann::json::parse(r.out)["point_blank_range"].get<double>() * c.metres_per_unit;
    // The straight line between two solver points (up to 0.01 s, some 7 m,
    // apart) cuts under the falling path by a tenth of a millimetre, which
    // puts the crossing a few centimetres short; the first point past the
    // band was metres long.
    EXPECT_NEAR(reported_m, expected_m, 0.1);
  }
}

TEST(GenerateBcSegmentsCommand, KeyLinesAndMessages) {
  TempHome home;
  // 11.34 g and 7.8232 mm are the same bullet as kSegments, which is why caliber and weight print
  // as 0.308 inches and 175.0 grains.
  const std::vector<std::string> kMetricSegments = {"-u", "metric", "generate-bc-segments", "-b",
                                                    "0.475", "-m", "11.34", "-d", "7.8232"};
  // Table output under -u metric labels bands in m/s: 2800-5000 ft/s × 0.3048 gives 853-1524 m/s,
  // while CSV keeps ft/s.
  run_cases(home, {
      {"metric labels the bands in m/s, caliber and weight stay imperial",
       with(kMetricSegments, {"--model", "SMK"}), 0,
       {"║ Caliber:         0.308 inches          ║\n", "║ Weight:          175.0 grains          ║\n",
        "║ 853-1524 m/s       → BC: 0.4750     ║\n", "║ 0-488 m/s          → BC: "},
       ""},
      {"metric CSV stays in ft/s", with(kMetricSegments, {"--model", "SMK", "-o", "csv"}), 0,
       {"velocity_min_fps,velocity_max_fps,bc\n2800,5000,0.4750\n2400,2800,"}, ""},
      {"no model, no model line", kSegments, 0, {"║ Drag Model:      G1                    ║\n"}, "",
       {"║ Model:"}},
      {"a long model widens its line",
       with(kSegments, {"--model", "Sierra MatchKing HPBT 30 chars"}), 0,
       {"║ Model:           Sierra MatchKing HPBT 30 chars  ║\n"}, ""},
      {"the drag-model text is echoed as typed", with(kSegments, {"--drag-model", "g7", "-o", "json"}),
       0, {"\"drag_model\": \"g7\",\n", "\"model\": \"\",\n"}, ""},
      {"pdf is refused with success", with(kSegments, {"-o", "pdf"}), 0, {},
       std::string("Error: PDF output is not supported for BC segment generation.\n") + kPdfHint},
  });
}

TEST(EstimateBcCommand, KeyLinesAndMessages) {
  TempHome home;
  // Three of the four legacy options; without --drop2 they form no drop pair.
  const std::vector<std::string> legacy = {"--distance1", "100", "--drop1", "0", "--distance2",
                                           "600"};
  // Order is pinned: malformed velocity data before an unknown drag model, and the drag model
  // before the zeroed-data warning. The drag-model text is trimmed and lowercased in its message,
  // estimate-bc accepts a temperature of 500, and non-finite values fail at the fit even with pdf
  // output.
  run_cases(home, {
      {"the four legacy values make two drop pairs",
       with(kEstimate, with(legacy, {"--drop2", "95", "--zero-range", "100", "--drag-model", "g1"})),
       0, {"  G1     drop (2 pts)       "}, ""},
      {"three legacy values are no data",
       with(kEstimate, legacy), 1, {},
       "Error: \"No data provided. Supply drop data (--data \\\"d,drop;...\\\" or "
       "--distance1/--drop1/--distance2/--drop2) and/or velocity data (--velocity-data "
       "\\\"d,vel;...\\\").\"\n"},
      {"three legacy values beside velocity data",
       with(kEstimate, with(legacy, kSpeeds)), 0, {"velocity (3 pts)"}, "", {"drop ("}},
      {"malformed drop data", with(kEstimate, {"--data", "100,1;200"}), 1, {},
       "Error: \"Malformed data pair '200': expected \\\"distance,value\\\".\"\n"},
      {"malformed velocity data is reported before the drag model",
       with(kEstimate, {"--velocity-data", "x,2500", "--drag-model", "g8"}), 1, {},
       "Error: \"Invalid distance 'x'.\"\n"},
      {"unknown drag model, before the zeroed-data warning",
       with(kEstimate, with(kDopeCard, {"--drag-model", " G1;G7 "})), 1, {},
       "Error: \"Unknown --drag-model 'g1;g7'; use g1, g7, or both.\"\n"},
      {"zeroed-looking data without --zero-range", with(kEstimate, with(kDopeCard, {"-o", "csv"})),
       0, {"G1,drop,"}, kZeroedWarning},
      {"metric zeroed-looking data",
       {"-u", "metric", "estimate-bc", "-v", "823", "-m", "11.3", "-d", "7.82", "--data",
        "91.44,0.01;548.64,2.4", "--drag-model", "g7"},
       0, {"  G7     drop (2 pts)"},
       "Warning: your drop data looks zeroed near 91 m (a point has ~0 drop), but --zero-range was "
       "not given.\n         Dope-card drops are below line of sight; pass --zero-range 91 for an "
       "accurate BC. Without it, drop is treated as bore-referenced (flat fire).\n"},
      {"a temperature no other command accepts", with(kEstimate, with(kSpeeds, {"--temperature", "500"})),
       0, {"BC Estimation\n"}, ""},
      {"a drop that is not a number", with(kEstimate, {"--data", "100,0;300,nan"}), 1, {}, kUnusable},
      {"a distance that is not a number", with(kEstimate, {"--data", "nan,1;300,5"}), 1, {}, kUnusable},
      {"an infinite distance", with(kEstimate, {"--velocity-data", "inf,2000"}), 1, {}, kUnusable},
      {"pdf is refused after the fit", with(kEstimate, with(kSpeeds, {"-o", "pdf"})), 0, {},
       std::string("Error: PDF output is not supported for BC estimation.\n") + kPdfHint},
      {"pdf with unusable data reports the fit", with(kEstimate, {"--data", "100,nan", "-o", "pdf"}),
       1, {}, kUnusable},
  });
}

TEST(EstimateBcCommand, DataBeatsTheLegacyPairsAndSightHeightDefaultsTo50mm) {
  TempHome home;
  // Runs with CSV output and returns standard output for comparison.
  auto csv = [&](std::vector<std::string> args) {
    const RunResult r = run_orvane(home, with(args, {"-o", "csv"}));
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  const auto zeroed = with(kEstimate, {"--data", "100,0;300,14;500,55", "--zero-range", "100"});
  // When --data is given, added legacy pairs leave the result unchanged.
  EXPECT_EQ(csv(zeroed), csv(with(zeroed, {"--distance1", "100", "--drop1", "5", "--distance2",
                                           "200", "--drop2", "9"})));
  // 0.05 m in both unit systems: 50 mm is the same, 2 in (0.0508 m) is not.
  const auto metric = std::vector<std::string>{"-u", "metric", "estimate-bc", "-v", "823", "-m", "11.3",
                                               "-d", "7.82", "--data", "91.44,0;274.32,0.36",
                                               "--zero-range", "91.44"};
  EXPECT_EQ(csv(metric), csv(with(metric, {"--sight-height", "50"})));
  EXPECT_NE(csv(zeroed), csv(with(zeroed, {"--sight-height", "2"})));
}

TEST(BcCommands, GoldenOutputs) {
  TempHome home;
  // Each run's output is compared with the golden file of that name, covering table, JSON and CSV
  // for all three commands.
  expect_golden_runs(home, {
      {"zero_table.txt", with(kZero, {"--target-height", "0.05"})},
      {"zero.json", with(kZero, {"-o", "json"})},
      {"zero.csv", with(kZero, {"-o", "csv"})},
      {"bc_segments_table.txt", with(kSegments, {"--model", "Sierra SMK"})},
      {"bc_segments.json", with(kSegments, {"--model", "Berger VLD", "--drag-model", "G7", "-o", "json"})},
      {"bc_segments.csv", with(kSegments, {"-o", "csv"})},
      {"estimate_bc_table.txt", with(kEstimate, with(kDopeCard, kSpeeds))},
      {"estimate_bc.json", with(kEstimate, with(kDopeCard, {"--zero-range", "100", "-o", "json"}))},
      {"estimate_bc.csv", with(kEstimate, with(kDopeCard, with(kSpeeds, {"--zero-range", "100", "-o", "csv"})))},
  });
}

}  // namespace
}  // namespace orvane::testing
