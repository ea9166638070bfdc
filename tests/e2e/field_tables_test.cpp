// The field-table commands end to end: mpbr, come-ups, range-table, lead,
// wind-card and stability. A table of command lines with their statuses and
// key lines, golden files for every layout, the faults mended on purpose,
// and runs from saved profiles in a temporary home.
//
// Golden files live in tests/e2e/golden/; run the tests with
// ORVANE_UPDATE_GOLDEN=1 to rewrite them after an intended change.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/command_cases.h"
#include "support/golden.h"
#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// Runs the command-line program on argument lists and checks exit statuses, stdout and stderr for
// the mpbr, come-ups, range-table, lead, wind-card and stability commands. Table-driven cases go
// through expect_command_cases, whole outputs are compared with golden files through
// expect_golden_runs, and the remaining tests parse CSV or JSON output with csv_rows and holds_at
// so that one sweep can be checked against another. with_rifle and metric build the argument lists
// from the shared rifle vectors. Each test that runs several commands shares one TempHome, so a
// profile saved or written by an early step is what later runs read; a profile must be saved
// before any run that names it.
const std::vector<std::string> kRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                         "-m", "175", "-d", "0.308"};
// The kRifle load in metric units: 2600 fps × 0.3048 = 792.48 m/s, 175 gr ≈ 11.34 g and 0.308 in ×
// 25.4 ≈ 7.82 mm, so a metric run describes close to the same rifle.
const std::vector<std::string> kMetricRifle = {"-v", "792.48", "-b", "0.243", "--drag-model",
                                               "g7", "-m", "11.34", "-d", "7.82"};

// `command` with the rifle, then `extra`.
std::vector<std::string> with_rifle(const std::string& command, std::vector<std::string> extra,
                                    const std::vector<std::string>& rifle = kRifle) {
  // The order is command, rifle, extra, so extra flags come after the rifle's. The BC-0
  // range-table case relies on this: its rifle list has no -b, and "-b 0" arrives through extra.
  std::vector<std::string> args = {command};
  args.insert(args.end(), rifle.begin(), rifle.end());
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

std::vector<std::string> metric(std::vector<std::string> args) {
  // "-u metric" goes ahead of the command name. The metric profile save below puts it in the same
  // place, before "profile".
  args.insert(args.begin(), {"-u", "metric"});
  return args;
}

// Every case here must exit with status 1. The first four cases fix the order in which missing
// inputs are reported: velocity, then BC, then mass, then diameter. The temperature case names a
// profile that does not exist, yet the 400 F range error wins, so temperature is checked before
// the profile is looked up. 1100.5 hPa is just over the 1100 hPa metric limit. A BC of 0 passes
// the parser and is refused by the engine.
TEST(FieldTables, SharedInputRule) {
  // Each case gives a name, the argument list and the expected exit status. It then gives the text
  // expected in stdout and the text expected in stderr. Some of these are fragments of a line,
  // such as the path-name message, which stops at "must not contain".
  expect_command_cases({
      {"velocity is asked for first", {"mpbr"}, 1, {},
       {"Error: --velocity is required (or use --profile)\n"}},
      {"then the BC", {"come-ups", "-v", "2600", "--zero-distance", "100"}, 1, {},
       {"Error: --bc is required (or use --profile)\n"}},
      {"then the mass", {"lead", "-v", "2600", "-b", "0.5", "--target-speed", "5"}, 1, {},
       {"Error: --mass is required (or use --profile)\n"}},
      {"then the diameter",
       {"wind-card", "-v", "2600", "-b", "0.5", "-m", "175", "--zero-distance", "100"}, 1, {},
       {"Error: --diameter is required (or use --profile)\n"}},
      {"stability asks for the mass", {"stability", "-l", "1.2", "-t", "10"}, 1, {},
       {"Error: --mass is required (or use --profile)\n"}},
      {"temperature before the profile",
       {"range-table", "--zero-distance", "100", "--profile", "nope", "--temperature", "400"}, 1,
       {}, {"Error: \"--temperature 400 F is out of range (expected ~-148..392 F for imperial units)\"\n"}},
      {"metric pressure", metric(with_rifle("mpbr", {"--pressure", "1100.5"}, kMetricRifle)), 1,
       {}, {"Error: \"--pressure 1100.5 hPa is out of range (expected ~250..1100 hPa for metric units)\"\n"}},
      {"unknown profile", {"stability", "-l", "1.2", "-t", "10", "--profile", "nope"}, 1, {},
       {"Error: Profile 'nope' not found. Use 'orvane profile list' to see available profiles.\n"}},
      {"a path is refused as a profile name",
       {"mpbr", "--profile", "../../etc/passwd"}, 1, {},
       {"Error: Invalid profile name \"../../etc/passwd\": a profile name must not contain"}},
      {"range-table takes what the parser lets through to the engine",
       with_rifle("range-table", {"--zero-distance", "100", "-b", "0"}, {"-v", "2600", "-m", "175", "-d", "0.308"}),
       1, {}, {"Error: OrvaneError { message: "}},
  });
}

// These cases mostly exit 0, even when a row cannot be computed. A lead row at range 0 and a lead
// with an infinite target angle both print their error inside the row. Only the single-point
// powder curve (70:2800 gives 1 point, and at least 2 are needed) and the wind-card input errors
// exit 1. For the wind cards, "5, 10 ,x,15" keeps 5, 10 and 15, trimming spaces and skipping x. An
// empty speed list fails before the bad angle "x" is looked at. "90," fails on its empty second
// angle. 400 fails the [0, 360] angle check.
TEST(FieldTables, KeyLinesAndStatuses) {
  // The stability cases pin the following behaviour. A negative twist keeps its sign and still
  // gives Sg 2.40. A zero twist gives Sg 0.00 and UNSTABLE. A NaN velocity prints NaN in CSV,
  // while a negative velocity prints null in JSON. With no -v, the velocity is 2700 fps whatever
  // the altitude. A come-up sweep whose start lies past its end prints only the header, separator
  // and footer.
  expect_command_cases({
      {"mpbr", with_rifle("mpbr", {}), 0,
       {"MPBR Analysis (vital zone: 8.0 in)\n", "║  MPBR:               295 yd            ║\n",
        "║  Max ordinate:       4.0 in at 142 yd  ║\n"}, {}},
      {"metric mpbr takes the vital zone in centimetres",
       metric(with_rifle("mpbr", {"--vital-zone", "20"}, kMetricRifle)), 0,
       {"MPBR Analysis (vital zone: 20.0 cm)\n", "║  MPBR:               268 m             ║\n"}, {}},
      {"come-ups in MOA",
       with_rifle("come-ups", {"--zero-distance", "100", "--adjustment-unit", "moa", "-o", "csv"}),
       0, {"range_yd,drop_moa,come_up_moa,velocity_fps,energy_ft-lb,time_s\n100,"}, {}},
      {"come-ups with the start past the end has no rows",
       with_rifle("come-ups", {"--zero-distance", "100", "--start", "700", "--end", "600"}), 0,
       {"│Range (yd)|Drop (MIL)|Come-Up   │ Vel (fps)│Energy    │ Time (s) │\n"
        "├──────────┼──────────┼──────────┼──────────┼──────────┼──────────┤\n"
        "└──────────┴──────────┴──────────┴──────────┴──────────┴──────────┘\n"}, {}},
      {"come-ups below one yard hold nothing",
       with_rifle("come-ups", {"--zero-distance", "100", "--start", "0", "--end", "0.5", "-o", "csv"}),
       0, {"\n0,0.000,0.000,2600,2626,0.000\n"}, {}},
      {"a NaN start gives no rows",
       with_rifle("come-ups", {"--zero-distance", "100", "--start", "nan", "-o", "csv"}), 0,
       {}, {}, {"\n1"}},
      {"range-table without wind has no drift",
       with_rifle("range-table", {"--zero-distance", "100", "--wind-speed", "0", "--end", "300", "-o", "csv"}),
       0, {"\n300,14.8,1.374,0.0,0.00,2075,1672,0.39\n"}, {}},
      {"range-table in MOA and metres",
       metric(with_rifle("range-table", {"--zero-distance", "100", "--adjustment-unit", "moa", "-o", "csv"},
                         kMetricRifle)),
       0, {"range_m,drop_mm,drop_moa,wind_mm,wind_moa,velocity_m/s,energy_J,tof_s\n"}, {}},
      {"lead crossing to the left leads left",
       with_rifle("lead", {"--target-speed", "10", "--target-angle", "270", "-o", "csv"}), 0,
       {"\n100,0.120,-0.59,-5.851,100.0,0,\n"}, {}},
      {"lead with a start at zero",
       with_rifle("lead", {"--target-speed", "10", "--start", "0", "--end", "100"}), 0,
       {"│        0 │       -- │       -- │       -- │       -- │  invalid lead input: range must "
        "be finite and positive, got 0\n"}, {}},
      {"lead for a target at rest",
       with_rifle("lead", {"--target-speed", "0", "--target-length", "40", "-o", "csv"}), 0,
       {"range_yd,tof_s,lead_yd,lead_mil,intercept_yd,iterations,bodies,error\n"
        "100,0.120,0.00,0.000,100.0,0,0.00,\n"}, {}},
      {"lead header in metres and MOA",
       metric(with_rifle("lead", {"--target-speed", "3", "--adjustment-unit", "moa", "-o", "csv"},
                         kMetricRifle)),
       0, {"range_m,tof_s,lead_m,lead_moa,intercept_m,iterations,error\n"}, {}},
      {"lead with an infinite target angle",
       with_rifle("lead", {"--target-speed", "5", "--target-angle", "inf", "--end", "200", "-o", "csv"}),
       0, {"\n200,,,,,,invalid lead input: target angle must be finite, got inf\n"}, {}},
      {"lead with a bad powder curve",
       with_rifle("lead", {"--target-speed", "5", "--powder-temp-curve", "70:2800"}), 1, {},
       {"Error: \"--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 1)\"\n"}},
      {"lead with the powder model", with_rifle("lead", {"--target-speed", "5", "--use-powder-sensitivity",
                                                         "--temperature", "20", "--powder-temp", "90", "-o", "csv"}),
       0, {"range_yd,"}, {}},
      {"wind card at one angle",
       with_rifle("wind-card", {"--zero-distance", "100", "--wind-angle", "90", "-o", "csv"}), 0,
       {"# wind_angle=90\nrange_yd,wind_5_mph,wind_10_mph,wind_15_mph,wind_20_mph\n"}, {}},
      {"a headwind card holds zero, never minus zero",
       with_rifle("wind-card", {"--zero-distance", "100", "--wind-angle", "0"}), 0,
       {"│      100 │      0.0 │      0.0 │      0.0 │      0.0 │\n"}, {}, {"-0.0"}},
      {"wind speeds skip what does not read",
       with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "5, 10 ,x,15", "-o", "csv"}),
       0, {"range_yd,wind_5_mph,wind_10_mph,wind_15_mph\n"}, {}},
      {"no wind speed", with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "a,b"}), 1,
       {}, {"Error: --wind-speeds must contain at least one valid number (e.g., '5,10,15,20')\n"}},
      {"bad speeds are reported before bad angles",
       with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "", "--wind-angles", "x"}), 1,
       {}, {"Error: --wind-speeds must contain"}},
      {"an empty angle", with_rifle("wind-card", {"--zero-distance", "100", "--wind-angles", "90,"}), 1,
       {}, {"Error: \"--wind-angles contains an invalid number: ''\"\n"}},
      {"an angle out of range", with_rifle("wind-card", {"--zero-distance", "100", "--wind-angles", "400"}),
       1, {}, {"Error: \"--wind-angles value '400' must be in [0, 360]\"\n"}},
      {"a speed the engine refuses", with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "5,inf"}),
       1, {}, {"Error: OrvaneError { message: "}},
      {"stability with the twist's sign",
       {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "--twist-rate=-10", "-v", "2600"}, 0,
       {"║ Stability Factor (Sg):          2.40  ║\n", "║ Twist Rate:               1:-10\" RH  ║\n"}, {}},
      {"stability without a twist", {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "0"}, 0,
       {"║ Stability Factor (Sg):          0.00  ║\n", "║ Status:                    UNSTABLE  ║\n",
        "║ Min Twist (Sg=1.5):         1:12.7\"  ║\n"}, {}},
      {"stability at an unknown velocity",
       {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-v", "nan", "-o", "csv"}, 0,
       {"\nNaN,UNSTABLE,10.0,"}, {}},
      {"stability JSON writes NaN as null",
       {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "--velocity=-2600", "-o", "json"}, 0,
       {"\"stability_factor\": null,", "\"status\": \"UNSTABLE\","}, {}},
      {"stability's own default velocity; the altitude changes nothing",
       {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "--altitude", "5000"}, 0,
       {"║ Muzzle Velocity:           2700 fps  ║\n"}, {}},
      {"metric stability", metric({"stability", "-m", "11.34", "-d", "7.82", "-l", "31.5", "-t", "254"}), 0,
       {"║ Twist Rate:              1:254mm RH  ║\n", "║ Muzzle Velocity:            823 m/s  ║\n",
        "mm  ║\n"}, {}},
  });
}

// For each command, the default text output must be identical to the output with "-o pdf", and the
// pdf run must exit 0 with an empty stderr.
TEST(FieldTables, PdfPrintsTheTextTable) {
  const std::vector<std::vector<std::string>> commands = {
      with_rifle("mpbr", {}),
      with_rifle("come-ups", {"--zero-distance", "100", "--end", "300"}),
      with_rifle("range-table", {"--zero-distance", "100", "--end", "300"}),
      with_rifle("lead", {"--target-speed", "5", "--end", "300"}),
      with_rifle("wind-card", {"--zero-distance", "100", "--end", "300"}),
      {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10"},
  };
  TempHome home;
  // args is taken by value, so appending "-o pdf" to it leaves the commands list unchanged for
  // later iterations.
  for (std::vector<std::string> args : commands) {
    SCOPED_TRACE(args[0]);
    const RunResult table = run_orvane(home, args);
    // Appended last, after any sweep or rifle flags, so the only difference between the two runs
    // is the output format.
    args.insert(args.end(), {"-o", "pdf"});
    const RunResult pdf = run_orvane(home, args);
    EXPECT_EQ(pdf.status, 0) << pdf.err;
    EXPECT_EQ(pdf.out, table.out);
    EXPECT_EQ(pdf.err, "");
  }
}

// Each pair names a golden file and the command line whose stdout it holds. Together they cover
// text, CSV, JSON and metric output for every command. The wind cards include an out-of-order
// speed list ("10,5") and a repeated one ("10,5,10"), so the golden files also fix how those are
// laid out.
TEST(FieldTables, GoldenOutputs) {
  TempHome home;
  expect_golden_runs(home, {
      {"mpbr.txt", with_rifle("mpbr", {})},
      {"mpbr.csv", with_rifle("mpbr", {"-o", "csv"})},
      {"mpbr.json", with_rifle("mpbr", {"-o", "json"})},
      {"come_ups.txt", with_rifle("come-ups", {"--zero-distance", "100"})},
      {"come_ups.csv", with_rifle("come-ups", {"--zero-distance", "100", "--end", "600", "-o", "csv"})},
      {"come_ups_metric.json",
       metric(with_rifle("come-ups", {"--zero-distance", "100", "--end", "300", "--adjustment-unit", "moa",
                                      "-o", "json"}, kMetricRifle))},
      {"range_table.txt", with_rifle("range-table", {"--zero-distance", "100"})},
      {"range_table_metric.txt",
       metric(with_rifle("range-table", {"--zero-distance", "100", "--end", "500"}, kMetricRifle))},
      {"range_table.csv", with_rifle("range-table", {"--zero-distance", "100", "--end", "600", "-o", "csv"})},
      {"range_table.json", with_rifle("range-table", {"--zero-distance", "100", "--end", "300", "-o", "json"})},
      {"lead.txt", with_rifle("lead", {"--target-speed", "10"})},
      {"lead_bodies.txt", with_rifle("lead", {"--target-speed", "300", "--target-angle", "150",
                                              "--target-length", "60", "--start", "0", "--end", "1200",
                                              "--step", "200"})},
      {"lead_receding.csv", with_rifle("lead", {"--target-speed", "20", "--target-angle", "45",
                                                "--target-length", "60", "--end", "3000", "--step", "500",
                                                "-o", "csv"})},
      {"lead.json", with_rifle("lead", {"--target-speed", "20", "--target-angle", "45", "--target-length",
                                        "60", "--start", "0", "--end", "400", "-o", "json"})},
      {"wind_card.txt", with_rifle("wind-card", {"--zero-distance", "100"})},
      {"wind_card_angles.txt", with_rifle("wind-card", {"--zero-distance", "100", "--wind-angles", "30,90",
                                                        "--wind-speeds", "10,5", "--end", "500",
                                                        "--adjustment-unit", "moa"})},
      {"wind_card_angles.csv", with_rifle("wind-card", {"--zero-distance", "100", "--wind-angles", "30,90",
                                                        "--end", "500", "-o", "csv"})},
      {"wind_card.json", with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "10,5,10",
                                                  "--end", "300", "-o", "json"})},
      {"wind_card_angles.json", with_rifle("wind-card", {"--zero-distance", "100", "--wind-angles", "30,90",
                                                         "--end", "300", "-o", "json"})},
      {"wind_card_metric.txt",
       metric(with_rifle("wind-card", {"--zero-distance", "100", "--wind-speeds", "2,4"}, kMetricRifle))},
      {"stability.txt", {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-v", "2600"}},
      {"stability.csv", {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-o", "csv"}},
      {"stability.json", {"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-v", "2600",
                          "-o", "json"}},
      {"stability_metric.txt",
       metric({"stability", "-m", "11.34", "-d", "7.82", "-l", "31.5", "-t", "254", "-v", "792.48"})},
  });
}

// ---- Faults of the tables mended on purpose -----------------------------

TEST(FieldTables, EndlessSweepsAreRefusedOrCapped) {
  // An infinite --start or --end is refused with status 1 before any row is printed. "=" binds
  // values that begin with a minus sign to their flag. A finite but vast span is run instead. In
  // double precision, -1e300 plus any ordinary step is still -1e300, so stepping from there never
  // nears 100. The run ends at the 100000-range cap with the warning on stderr and status 0.
  expect_command_cases({
      {"come-ups from minus infinity",
       with_rifle("come-ups", {"--zero-distance", "100", "--start=-inf"}), 1, {},
       {"Error: \"--start must be finite, got -inf\"\n"}},
      {"range-table to infinity", with_rifle("range-table", {"--zero-distance", "100", "--end", "inf"}),
       1, {}, {"Error: \"--end must be finite, got inf\"\n"}},
      {"lead to infinity", with_rifle("lead", {"--target-speed", "5", "--end", "inf"}), 1, {},
       {"Error: \"--end must be finite, got inf\"\n"}},
      {"wind card from minus infinity",
       with_rifle("wind-card", {"--zero-distance", "100", "--start=-inf"}), 1, {},
       {"Error: \"--start must be finite, got -inf\"\n"}},
      {"a sweep too long to finish stops with a warning",
       with_rifle("come-ups", {"--zero-distance", "100", "--start=-1e300", "--end", "100", "-o", "csv"}),
       0, {"range_yd,drop_mil,"}, {"warning: the range sweep stops after 100000 ranges; use a larger --step "
                                  "or a shorter --start/--end span\n"},
       {"\n-"}},
  });
}

// Collects key from each object in the JSON "data" array, in row order. get<double> throws on a
// null value, so this helper suits only outputs where every row holds a number under key.
std::vector<double> holds_at(const std::string& json, const std::string& key) {
  std::vector<double> holds;
  const nlohmann::json card = nlohmann::json::parse(json);
  for (const auto& row : card["data"]) holds.push_back(row[key].get<double>());
  return holds;
}

// The card at 20 mph is run twice. One grid steps every 50 yd, so it runs through every row range;
// the other starts at 150 and steps every 100, so every row falls between the finer grid's 100 yd
// points.
TEST(FieldTables, WindCardHoldsReadTheDriftAtTheRowsOwnRange) {
  // Rows between the sample grid's points (150, 250, ... yd on a 100 yd
  // grid) read the drift interpolated at their own range. A grid through
  // those very ranges gives the true hold; the nearest sample's drift over
  // the row's range, which the card once printed, is far off it.
  TempHome home;
  // Each call runs a JSON wind card from start to 950 yd every step and returns its 20 mph holds.
  auto card = [&](const std::string& start, const std::string& step) {
    const RunResult r = run_orvane(home, with_rifle("wind-card", {"--zero-distance", "100", "--start", start,
                                                                  "--step", step, "--end", "950", "-o", "json"}));
    EXPECT_EQ(r.status, 0) << r.err;
    return holds_at(r.out, "wind_20");
  };
  // (950 − 100) / 50 + 1 = 18 rows.
  const std::vector<double> fine = card("100", "50");  // 100, 150, 200, ... 950 yd
  // 150, 250, …, 950 gives 9 rows.
  const std::vector<double> between = card("150", "100");
  ASSERT_EQ(fine.size(), 18u);
  ASSERT_EQ(between.size(), 9u);
  for (std::size_t i = 0; i < between.size(); ++i) {
    const double range = 150.0 + 100.0 * i;
    // Index 2i+1 of the fine card is at 100 + 50(2i+1) = 150 + 100i yd, the same range as
    // between[i].
    const double truth = fine[2 * i + 1];
    // fine[2i] is the hold at range − 50 yd. Its drift is hold × (range − 50), and dividing that
    // by range gives the hold the nearest sample would imply. At 150 yd this is the 100 yd hold ×
    // 100/150.
    const double nearest_sample_over_range = fine[2 * i] * (range - 50.0) / range;
    // Within 15 % of the true hold.
    EXPECT_NEAR(between[i], truth, std::fabs(truth) * 0.15) << range << " yd";
    // The error must also be under half the nearest-sample estimate's error, so the test fails if
    // the card falls back to that reading.
    EXPECT_LT(std::fabs(between[i] - truth), std::fabs(nearest_sample_over_range - truth) / 2)
        << range << " yd";
  }
  // On the grid the hold is the sample's own, the same from either grid.
  EXPECT_DOUBLE_EQ(card("100", "100")[1], fine[2]);
}

// ---- Every row at its own range -------------------------------------------

// The fields after the range of every CSV row, by the range's text; the
// header and comment lines are skipped.
std::map<std::string, std::vector<std::string>> csv_rows(const std::string& csv) {
  // Keys are range texts, so the map orders them as strings: "1000" sorts before "900". If a range
  // text appears twice, the second row's fields are appended to the first's vector.
  std::map<std::string, std::vector<std::string>> rows;
  std::stringstream lines(csv);
  std::string line;
  // This single getline is the only line discarded before rows are read. Callers strip any line
  // before the header themselves, as the wind-card test does with "# wind_angle=".
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    std::stringstream fields(line);
    std::string range;
    // The range field runs up to the first comma and becomes the key.
    std::getline(fields, range, ',');
    std::vector<std::string>& row = rows[range];
    // getline stops without yielding a field when the line ends in a comma. For "900,a,," this
    // loop yields only "a" and "".
    for (std::string field; std::getline(fields, field, ',');) row.push_back(field);
    // The next line restores the final empty field. "900,a,," then yields the three fields "a",
    // "", "" that follow the range, so row lengths match the header even when the last column is
    // empty.
    if (!line.empty() && line.back() == ',') row.push_back("");
  }
  return rows;
}

// The test covers both unit systems and all three sweep commands. Every row of a 50-to-950 sweep
// stepping by 100 must equal the same range's row in sweeps stepping by 50 and by 10. It ends by
// checking that the range table's wind hold matches the wind card's.
TEST(FieldTables, OffGridRowsEqualTheSameRangesOfFinerSweeps) {
  // A sweep from 50 every 100 lies off the grid of 0, 100, 200, ...; each of
  // its rows must print what a sweep through that very range prints.
  TempHome home;
  for (const bool is_metric : {false, true}) {
    for (const std::string command : {"come-ups", "range-table", "wind-card"}) {
      SCOPED_TRACE(command + (is_metric ? " metric" : " imperial"));
      // Runs the command over 50..950 yd (or m) with the given step and returns its CSV rows keyed
      // by range. It expects status 0 and nothing on stderr.
      auto rows = [&](const std::string& step) {
        std::vector<std::string> args =
            with_rifle(command, {"--zero-distance", "100", "--start", "50", "--end", "950", "--step", step,
                                 "-o", "csv"},
                       is_metric ? kMetricRifle : kRifle);
        const RunResult r = run_orvane(home, is_metric ? metric(args) : args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return csv_rows(r.out);
      };
      // 50, 150, …, 950 gives 10 rows.
      const auto coarse = rows("100");
      ASSERT_EQ(coarse.size(), 10u);
      // Steps of 50 and 10 from 50 both pass through every 50 + 100k, so every coarse range is
      // also in the finer sweeps.
      for (const std::string step : {"50", "10"}) {
        const auto fine = rows(step);
        for (const auto& [range, fields] : coarse) {
          ASSERT_TRUE(fine.contains(range)) << range << " every " << step;
          std::vector<std::string> expected = fields;
          std::vector<std::string> actual = fine.at(range);
          // A come-up is measured from the row before, which the sweeps differ in.
          if (command == "come-ups") expected[1] = actual[1] = "";
          EXPECT_EQ(actual, expected) << range << " every " << step;
        }
      }
    }
  }
  // The range table's wind hold is the wind card's at the same range.
  const std::vector<std::string> sweep = {"--zero-distance", "100", "--start", "50", "--end", "950",
                                          "--step", "100", "-o", "json"};
  // The speed list goes after the sweep's "-o json". The card then has a single 10 mph column,
  // which is compared with the range table run without any wind flag.
  std::vector<std::string> card_args = with_rifle("wind-card", sweep);
  card_args.insert(card_args.end(), {"--wind-speeds", "10"});
  const RunResult table = run_orvane(home, with_rifle("range-table", sweep));
  const RunResult card = run_orvane(home, card_args);
  // holds_at throws on a null, so every one of the 10 rows in both outputs must carry a numeric
  // hold.
  const std::vector<double> table_holds = holds_at(table.out, "wind_adj");
  const std::vector<double> card_holds = holds_at(card.out, "wind_10");
  ASSERT_EQ(table_holds.size(), 10u);
  ASSERT_EQ(card_holds.size(), 10u);
  for (std::size_t i = 0; i < table_holds.size(); ++i) EXPECT_DOUBLE_EQ(table_holds[i], card_holds[i]) << i;
}

// A slow, heavy bullet that falls 100 m below the bore at 1120 yd in calm
// air and at 957 yd in a 100 mph wind from 30°.
const std::vector<std::string> kSlowRifle = {"-v", "1000", "-b", "0.2", "-m", "200", "-d", "0.308"};
// The sweep has 9 ranges from 900 to 1300 yd. Only the five up to 1100 yd fall before the 1120 yd
// ground point.
const std::vector<std::string> kPastTheGround = {"--zero-distance", "50", "--start", "900", "--end", "1300",
                                                 "--step", "50"};
const std::string kGroundNote =
    "note: the trajectory reaches the ground at 1120 yd; rows beyond it are left out\n";

// The sweep flags come first and the extra flags after them. with_rifle then places kSlowRifle
// ahead of both.
std::vector<std::string> past_the_ground(const std::string& command, std::vector<std::string> extra) {
  std::vector<std::string> args = kPastTheGround;
  args.insert(args.end(), extra.begin(), extra.end());
  return with_rifle(command, args, kSlowRifle);
}

TEST(FieldTables, RowsPastTheEndOfTheTrajectoryAreLeftOutWithANote) {
  TempHome home;
  const RunResult come_ups = run_orvane(home, past_the_ground("come-ups", {"-o", "csv"}));
  ASSERT_EQ(come_ups.status, 0) << come_ups.err;
  EXPECT_EQ(come_ups.err, kGroundNote);
  const auto rows = csv_rows(come_ups.out);
  // The rows kept are 900, 950, 1000, 1050 and 1100 yd. 1150 and beyond fall past 1120.
  EXPECT_EQ(rows.size(), 5u) << come_ups.out;  // 900 to 1100
  EXPECT_TRUE(rows.contains("1100"));
  EXPECT_FALSE(rows.contains("1150"));
  // No row repeats another's values (the last sample's, once).
  for (auto row = rows.begin(); std::next(row) != rows.end(); ++row) {
    EXPECT_NE(row->second[0], std::next(row)->second[0]) << row->first;
    EXPECT_NE(row->second[4], std::next(row)->second[4]) << row->first;
  }
  // The same check in metric at 305 m/s, sweeping 800..1300 m every 100. The ground point at 1025
  // m leaves the 800, 900 and 1000 rows.
  const RunResult metric_run = run_orvane(
      home, metric(with_rifle("come-ups", {"--zero-distance", "50", "--start", "800", "--end", "1300",
                                           "--step", "100", "-o", "csv"},
                              {"-v", "305", "-b", "0.2", "-m", "13", "-d", "7.8"})));
  EXPECT_EQ(metric_run.err, "note: the trajectory reaches the ground at 1025 m; rows beyond it are left out\n");
  EXPECT_EQ(csv_rows(metric_run.out).size(), 3u) << metric_run.out;
  // A sweep the trajectory covers has no note.
  const RunResult covered = run_orvane(
      home, with_rifle("come-ups", {"--zero-distance", "50", "--start", "900", "--end", "1100", "-o", "csv"},
                       kSlowRifle));
  // This sweep stops at 1100 without a --step. For the maps to be equal, the default step must
  // give the same five ranges with the same values, and no note may appear.
  EXPECT_EQ(covered.status, 0);
  EXPECT_EQ(covered.err, "");
  EXPECT_EQ(csv_rows(covered.out), rows);
}

TEST(FieldTables, RangeTableEmptiesOnlyTheWindColumnsTheWindPathDoesNotReach) {
  // The wind path reaches the ground first: from 1000 yd on, the rows keep
  // their calm drop, velocity, energy and time and lose only the drift.
  TempHome home;
  // Both runs use the slow rifle past the ground point with a 30° wind of the given speed. Each
  // run must exit 0.
  auto run = [&](const std::string& wind_speed, const std::string& output) {
    const RunResult r = run_orvane(home, past_the_ground("range-table", {"--wind-speed", wind_speed,
                                                                         "--wind-direction", "30", "-o", output}));
    EXPECT_EQ(r.status, 0) << r.err;
    return r;
  };
  const RunResult calm = run("0", "csv");
  const RunResult windy = run("100", "csv");
  EXPECT_EQ(calm.err, kGroundNote);
  // The windy run prints the calm ground note first, then a second note for the wind path's
  // earlier ground point at 957 yd.
  EXPECT_EQ(windy.err, kGroundNote +
                           "note: the trajectory in the wind reaches the ground at 957 yd; its wind drift "
                           "beyond it is left out\n");
  const auto calm_rows = csv_rows(calm.out);
  const auto windy_rows = csv_rows(windy.out);
  ASSERT_EQ(calm_rows.size(), 5u) << calm.out;
  ASSERT_EQ(windy_rows.size(), 5u) << windy.out;
  for (const auto& [range, fields] : windy_rows) {
    // The range itself plus 7 fields. Fields 2 and 3 are the wind drift and wind hold columns.
    ASSERT_EQ(fields.size(), 7u) << range;
    // 900 and 950 lie short of the 957 yd point where the wind path reaches the ground.
    const bool reached = range == "900" || range == "950";
    EXPECT_EQ(fields[2].empty(), !reached) << range;
    EXPECT_EQ(fields[3].empty(), !reached) << range;
    // Drop, drop hold, velocity, energy and time must be unchanged by the wind in every row,
    // including the rows whose drift is empty.
    for (std::size_t field : {0, 1, 4, 5, 6}) EXPECT_EQ(fields[field], calm_rows.at(range)[field]) << range;
  }
  // The text table marks the missing drift and hold at 1000 yd with "-".
  EXPECT_NE(run("100", "table").out.find("│  1000 │  2916.9 │  81.025 │       - │       - │     512 │"),
            std::string::npos);
  const nlohmann::json json = nlohmann::json::parse(run("100", "json").out);
  // data[2] is the 1000 yd row (900, 950, 1000), so it is past the wind path's end, while data[1]
  // at 950 yd still has its hold.
  EXPECT_TRUE(json["data"][2]["wind_adj"].is_null());
  EXPECT_TRUE(json["data"][2]["wind_drift"].is_null());
  EXPECT_EQ(json["data"][2]["range"], 1000.0);
  EXPECT_TRUE(json["data"][1]["wind_adj"].is_number());
}

TEST(FieldTables, WindCardLeavesOutTheHoldsOfASpeedThatDoesNotReach) {
  TempHome home;
  auto run = [&](const std::string& output) {
    const RunResult r = run_orvane(
        home, past_the_ground("wind-card", {"--wind-speeds", "5,100", "--wind-angle", "30", "-o", output}));
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the 100 mph path falls short. The 5 mph path reaches every kept row, so it adds no
    // note.
    EXPECT_EQ(r.err,
              "note: the trajectory in a 100 mph wind from 30° reaches the ground at 957 yd; holds beyond it "
              "are left out\n");
    return r.out;
  };
  // Cuts the "# wind_angle=30" line so that csv_rows drops the real header as its first line.
  const auto rows = csv_rows(run("csv").substr(std::string("# wind_angle=30\n").size()));
  ASSERT_EQ(rows.size(), 5u);  // 900 to 1100: the 5 mph path reaches them; 1150 on no speed does
  // Field 0 is the 5 mph hold and field 1 is the 100 mph hold. The 100 mph hold is still there at
  // 950 yd, short of 957.
  EXPECT_FALSE(rows.at("950")[1].empty());
  EXPECT_TRUE(rows.at("1000")[1].empty());
  EXPECT_FALSE(rows.at("1100")[0].empty());
  const std::string text = run("table");
  // The text table prints "-" in place of the missing 100 mph hold at 1000 yd.
  EXPECT_NE(text.find("│     1000 │     -1.7 │        - │\n"), std::string::npos) << text;
  // No 1150 row is printed, because no speed reaches it.
  EXPECT_EQ(text.find("│     1150 │"), std::string::npos) << text;
  const nlohmann::json json = nlohmann::json::parse(run("json"));
  ASSERT_EQ(json["data"].size(), 5u);
  EXPECT_TRUE(json["data"][2]["wind_100"].is_null());
  EXPECT_TRUE(json["data"][2]["wind_5"].is_number());
}

// ---- Saved profiles ---------------------------------------------------------

TEST(FieldTables, SavedProfilesFillWhatTheCommandLineLeavesOut) {
  TempHome home;
  // The profile also stores a 90 °F temperature and a 300 yd zero. The comparisons below show that
  // the tables ignore both.
  const RunResult saved = run_orvane(
      home, {"profile", "save", "rifle", "-v", "2600", "-b", "0.243", "-m", "175", "-d", "0.308",
             "--drag-model", "g7", "--sight-height", "1.5", "--temperature", "90", "--zero-distance", "300"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // These are the rifle's exact metric values: 175 gr × 0.06479891 = 11.33980925 g, 0.308 in ×
  // 25.4 = 7.8232 mm and 1.5 in × 25.4 = 38.1 mm.
  const RunResult saved_metric = run_orvane(
      home, {"-u", "metric", "profile", "save", "metric", "-v", "792.48", "-b", "0.243", "-m",
             "11.33980925", "-d", "7.8232", "--drag-model", "g7", "--sight-height", "38.1"});
  ASSERT_EQ(saved_metric.status, 0) << saved_metric.err;

  // Runs one command line, expects status 0 and returns its stdout.
  auto out = [&](std::vector<std::string> args) {
    const RunResult r = run_orvane(home, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  };
  // The same rifle and sight height as the "rifle" profile, with no temperature or zero, so any
  // use of the profile's extra fields would show up as a difference.
  const std::vector<std::string> typed = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                          "-m", "175", "-d", "0.308", "--sight-height", "1.5"};
  const std::vector<std::vector<std::string>> commands = {
      {"mpbr", "-o", "json"},
      {"come-ups", "--zero-distance", "100", "-o", "json"},
      {"range-table", "--zero-distance", "100", "-o", "json"},
      {"lead", "--target-speed", "10", "-o", "json"},
      {"wind-card", "--zero-distance", "100", "-o", "json"},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    std::vector<std::string> from_profile = command;
    // The profile flag goes directly after the command name, ahead of the command's own flags.
    from_profile.insert(from_profile.begin() + 1, {"--profile", "rifle"});
    std::vector<std::string> from_command_line = command;
    from_command_line.insert(from_command_line.begin() + 1, typed.begin(), typed.end());
    // The profile's temperature and zero are never read.
    EXPECT_EQ(out(from_profile), out(from_command_line));
    // A metric profile arrives in imperial units (the same rifle, to the
    // last bits of the conversion).
    std::vector<std::string> converted = command;
    converted.insert(converted.begin() + 1, {"--profile", "metric"});
    // This comparison and the typed one both switch from JSON to CSV. CSV prints rounded values,
    // which the metric-to-imperial conversion must land on.
    converted.back() = "csv";
    from_command_line.back() = "csv";
    EXPECT_EQ(out(converted), out(from_command_line));
  }
  // A typed velocity keeps the command line's drag model (G1 by default).
  EXPECT_EQ(out({"mpbr", "--profile", "rifle", "-v", "2600", "-o", "json"}),
            out({"mpbr", "-v", "2600", "-b", "0.243", "-m", "175", "-d", "0.308", "--sight-height", "1.5",
                 "-o", "json"}));
  // Stability takes the profile's mass and diameter but not its velocity.
  EXPECT_EQ(out({"stability", "--profile", "rifle", "-l", "1.24", "-t", "10"}),
            out({"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-v", "2700"}));
}

TEST(FieldTables, ComeUpsAndLeadUseTheProfilesDragCurveAndBands) {
  TempHome home;
  // The profile store lies under the temporary home, so profiles written here are seen only by
  // runs given this home.
  const std::string store = (home.path() / ".orvane" / "profiles").string();
  ASSERT_EQ(run_orvane(home, {"profile", "list"}).status, 0);  // makes the store
  // The temporary ofstream is destroyed at the end of the statement, which closes the file before
  // any run reads it. Each profile has BC 0.0 and a CUSTOM drag model, so only a command that
  // reads drag_curve can fly it.
  auto write = [&](const std::string& name, const std::string& curve) {
    std::ofstream(store + "/" + name + ".json")
        << R"({"name": ")" << name
        << R"(", "velocity": 2600, "bc": 0.0, "mass": 175, "diameter": 0.308, "drag_model": "CUSTOM",
              "units": "imperial", "drag_curve": )" << curve << "}";
  };
  // Mach rises from 0.5 to 1.0 to 3.0.
  write("custom", R"([{"mach": 0.5, "cd": 0.16}, {"mach": 1.0, "cd": 0.35}, {"mach": 3.0, "cd": 0.25}])");
  // Mach falls from 1.0 to 0.5, which the error checked below reports as not strictly ascending.
  write("broken", R"([{"mach": 1.0, "cd": 0.35}, {"mach": 0.5, "cd": 0.16}])");
  auto run = [&](std::vector<std::string> args) { return run_orvane(home, args); };
  const RunResult come_ups = run({"come-ups", "--profile", "custom", "--zero-distance", "100", "-o", "csv"});
  EXPECT_EQ(come_ups.status, 0) << come_ups.err;
  // A 1200 yd row shows the custom-curve come-ups ran the full default sweep.
  EXPECT_NE(come_ups.out.find("\n1200,"), std::string::npos);
  const RunResult lead = run({"lead", "--profile", "custom", "--target-speed", "5", "-o", "csv"});
  EXPECT_EQ(lead.status, 0) << lead.err;
  // No lead row reports an invalid input.
  EXPECT_EQ(lead.out.find("invalid"), std::string::npos) << lead.out;
  // The other tables do not read the curve: BC 0 reaches the engine.
  const RunResult mpbr = run({"mpbr", "--profile", "custom"});
  EXPECT_EQ(mpbr.status, 1);
  EXPECT_NE(mpbr.err.find("Error: OrvaneError { message: "), std::string::npos) << mpbr.err;
  // Both commands must be refused with status 1 and nothing on stdout. The lead run also has a
  // typed -v, and the profile's drag curve is still checked.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"come-ups", "--profile", "broken", "--zero-distance", "100"},
        std::vector<std::string>{"lead", "--profile", "broken", "--target-speed", "5", "-v", "2600"}}) {
    const RunResult broken = run(args);
    EXPECT_EQ(broken.status, 1);
    EXPECT_EQ(broken.out, "");
    // rfind starting at 0 equals 0 only when stderr begins with the message, so this tests for a
    // prefix.
    EXPECT_EQ(broken.err.rfind("Error: saved profile's drag curve is invalid: drag table Mach must strictly ascend",
                               0),
              0u)
        << broken.err;
  }
  // A bad powder curve is reported before the profile's bad drag curve.
  const RunResult both = run({"lead", "--profile", "broken", "--target-speed", "5", "--powder-temp-curve", "x"});
  EXPECT_EQ(both.status, 1);
  EXPECT_NE(both.err.find("--powder-temp-curve"), std::string::npos) << both.err;
}

}  // namespace
}  // namespace orvane::testing
