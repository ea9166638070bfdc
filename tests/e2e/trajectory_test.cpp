// The trajectory command end to end: key lines and statuses for a table of
// command lines, the faults mended on purpose, and golden outputs.
//
// Golden files: see support/golden.h.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/bc_table_files.h"
#include "support/command_cases.h"
#include "support/golden.h"
#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// The base rifle for every case built with `trajectory()` and no other base: 2600 fps, G7 BC
// 0.243, 175 gr, 0.308 in.
const std::vector<std::string> kRifle = {"-v", "2600", "-b", "0.243", "--drag-model", "g7",
                                         "-m", "175", "-d", "0.308"};

// Puts "trajectory" first, then the base options, then `extra`. Later options are appended after
// the base ones, so a case that repeats a base option types it again. The global `-u metric` has
// to come before the command word, so metric cases write their whole argv by hand instead of
// calling this.
std::vector<std::string> trajectory(std::vector<std::string> extra,
                                    const std::vector<std::string>& base = kRifle) {
  std::vector<std::string> args = {"trajectory"};
  args.insert(args.end(), base.begin(), base.end());
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// Writes through a temporary stream opened in binary mode, so "\n" reaches the file unchanged on
// every platform. An existing file is overwritten, and a failed write is not checked here; the run
// that reads the file is what shows it.
void write_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(TrajectoryCommand, KeyLinesAndStatuses) {
  // Each entry gives a name, an argv, the expected exit status, and texts looked for in what the
  // run prints. The first error case checks the order of validation: a missing --mass is reported
  // even though --temperature 400 is also out of range, so the required-option check runs before
  // the range checks. The two no-impact cases carry a trailing list naming "Bullet struck ground",
  // the line that the ground-impact case right after them expects.
  expect_command_cases({
      {"readme example",
       {"trajectory", "-v", "2700", "-b", "0.475", "-m", "175", "-d", "0.308", "--auto-zero", "100"},
       0,
       {"║         TRAJECTORY RESULTS             ║", "║ Status:             assumed            ║",
        "Bullet struck ground at "},
       {}},
      {"missing mass is reported before a bad temperature",
       {"trajectory", "-v", "2700", "-d", "0.308", "--temperature", "400"},
       1,
       {},
       {"Error: --mass is required (or use --saved-profile)\n"}},
      {"missing diameter",
       {"trajectory", "-m", "175"},
       1,
       {},
       {"Error: --diameter is required (or use --saved-profile)\n"}},
      {"temperature out of range",
       trajectory({"--temperature", "400"}),
       1,
       {},
       {"Error: \"--temperature 400 F is out of range (expected ~-148..392 F for imperial "
        "units)\"\n"}},
      {"metric pressure out of range",
       {"-u", "metric", "trajectory", "-m", "11", "-d", "7.8", "--pressure", "1100.01"},
       1,
       {},
       {"Error: \"--pressure 1100.01 hPa is out of range (expected ~250..1100 hPa for metric "
        "units)\"\n"}},
      {"bc segment with NaN",
       trajectory({"--bc-segment", "nan:1800:0.2"}),
       1,
       {},
       {"Error: \"--bc-segment: invalid VMIN in 'nan:1800:0.2'\"\n"}},
      {"bc segment with infinite BC",
       trajectory({"--bc-segment", "1500:1800:inf"}),
       1,
       {},
       {"Error: \"--bc-segment: invalid BC in '1500:1800:inf'\"\n"}},
      {"bc segment order",
       trajectory({"--bc-segment", "1800:1500:0.25"}),
       1,
       {},
       {"Error: \"--bc-segment: VMIN must be < VMAX in '1800:1500:0.25'\"\n"}},
      {"powder curve with infinity",
       trajectory({"--powder-temp-curve", "40:2750,inf:2800"}),
       1,
       {},
       {"Error: \"invalid temperature 'inf' in --powder-temp-curve\"\n"}},
      {"powder curve with one point",
       trajectory({"--powder-temp-curve", "70:2800"}),
       1,
       {},
       {"Error: \"--powder-temp-curve needs at least 2 TEMP:VELOCITY points (got 1)\"\n"}},
      {"bad wind segment",
       trajectory({"--wind-segment", "10:90"}),
       1,
       {},
       {"Error: \"invalid wind segment '10:90'"}},
      {"wind segments with shear",
       trajectory({"--wind-segment", "10:90:500", "--enable-wind-shear"}),
       1,
       {},
       {"Error: \"--wind-segment cannot be combined with --enable-wind-shear"}},
      {"wind segment notes",
       trajectory({"--wind-segment", "10:90:500", "--wind-speed", "5", "--ignore-ground-impact"}),
       0,
       {"TRAJECTORY RESULTS"},
       {"note: --wind-segment overrides --wind-speed/--wind-direction/--wind-vertical (scalar "
        "wind ignored)\n",
        "warning: wind segments cover only 500 yd of the 1000 yd trajectory; wind is treated as "
        "zero beyond 500 yd\n"}},
      {"missing saved profile",
       trajectory({"--saved-profile", "nope"}),
       1,
       {},
       {"Error loading saved profile: Profile 'nope' not found. Use 'orvane profile list' to "
        "see available profiles.\n"}},
      {"missing drag deck",
       trajectory({"--drag-table", "/nonexistent/deck.csv"}),
       1,
       {},
       {"Error: could not read drag table /nonexistent/deck.csv: "}},
      {"pdf needs samples",
       trajectory({"-o", "pdf", "--output-file", "card.pdf"}),
       1,
       {},
       {"Error: \"PDF output requires --sample-trajectory flag for trajectory data\"\n"}},
      {"high bore warning",
       {"-u", "metric", "trajectory", "-m", "11", "-d", "7.8", "--bore-height", "3500",
        "--max-range", "100"},
       0,
       {"TRAJECTORY RESULTS"},
       {"warning: --bore-height puts the bore 3500 m above ground; air density is computed at "
        "trajectory altitude"}},
      {"time cap",
       {"trajectory", "-v", "300", "-m", "175", "-d", "0.308", "--angle", "45",
        "--ignore-ground-impact", "--max-range", "100000"},
       0,
       {"║ Impact:            No impact (cap)     ║",
        "No impact: integration reached the 100 s time cap (use a shorter --max-range or remove "
        "--ignore-ground-impact)."},
       {},
       {"Bullet struck ground"}},
      {"no ground impact claimed below the station when ground impact is ignored",
       trajectory({"--ignore-ground-impact", "--angle=-2", "--max-range", "300"}),
       0,
       {"║ Max Range:           300.00 yd        ║"},
       {},
       {"Bullet struck ground"}},
      {"the same shot with ground impact",
       trajectory({"--angle=-2", "--max-range", "300"}),
       0,
       {"Bullet struck ground at "},
       {}},
      {"zero that cannot be reached",
       {"trajectory", "-v", "300", "-m", "175", "-d", "0.308", "--auto-zero", "5000",
        "--max-range", "100"},
       1,
       {},
       {"Error: OrvaneError { message: "}},
      {"zero-day note",
       trajectory({"--auto-zero", "100", "--zero-humidity", "80"}),
       0,
       {"TRAJECTORY RESULTS"},
       {"Solving zero angle under supplied zero-day conditions (velocity/atmosphere may differ "
        "from the shot-day trajectory).\n"}},
  });
}

TEST(TrajectoryCommand, ZeroPowderTempAloneWritesNoZeroDayNote) {
  TempHome home;
  // Of the zero-day options, --zero-humidity writes the note in the table above, but
  // --zero-powder-temp on its own must not. The check is only that standard error holds no
  // "zero-day" text at all.
  const RunResult r = run_orvane(home, trajectory({"--auto-zero", "100", "--zero-powder-temp", "40"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.find("zero-day"), std::string::npos) << r.err;
}

// The JSON summary of a run, for comparing two command lines.
std::string json_of(const TempHome& home, std::vector<std::string> args) {
  // "-o json" goes last, so it follows whatever the caller typed. A failed run is recorded, but
  // its output is still returned, so the caller's comparison still runs and reports too.
  args.insert(args.end(), {"-o", "json"});
  const RunResult r = run_orvane(home, args);
  EXPECT_EQ(r.status, 0) << r.err;
  return r.out;
}

TEST(TrajectoryCommand, TypedStationValuesAreNotReplacedByTheStandardAtmosphere) {
  // A measured 59 °F at 5000 ft is solved at 59 °F, like 59.01 °F; only
  // the untyped default becomes the standard atmosphere's ~41 °F.
  TempHome home;
  // At 5000 ft, an untyped temperature becomes the standard atmosphere's value. A typed 59 °F must
  // be kept as 59 °F even though it equals the sea-level default.
  const auto typed = json_of(home, trajectory({"--temperature", "59", "--altitude", "5000"}));
  const auto nearby = json_of(home, trajectory({"--temperature", "59.0001", "--altitude", "5000"}));
  const auto defaulted = json_of(home, trajectory({"--altitude", "5000"}));
  const auto standard = json_of(home, trajectory({"--temperature", "41.17", "--altitude", "5000"}));
  // Reads the number after the key text. 19 is the length of `"impact_velocity": ` including the
  // closing quote, the colon and the space, so this depends on the JSON writer putting exactly one
  // space after the colon.
  auto impact_velocity = [](const std::string& json) {
    const auto at = json.find("\"impact_velocity\": ");
    return std::stod(json.substr(at + 19));
  };
  // 59 and 59.0001 °F fly within 0.01 fps of each other, so the typed 59 is not treated as "not
  // given".
  EXPECT_NEAR(impact_velocity(typed), impact_velocity(nearby), 0.01);
  // An untyped temperature at 5000 ft moves the impact velocity by more than 1 fps, so the default
  // is replaced.
  EXPECT_GT(std::abs(impact_velocity(typed) - impact_velocity(defaulted)), 1.0);
  // 41.17 °F is the standard atmosphere at 5000 ft: 59 − 5 × 3.566 ≈ 41.17. Typing it reproduces
  // the defaulted run to within 0.5 fps.
  EXPECT_NEAR(impact_velocity(defaulted), impact_velocity(standard), 0.5);
}

TEST(TrajectoryCommand, MetricDefaultVelocityIs2800FeetPerSecond) {
  TempHome home;
  const std::vector<std::string> bullet = {"-b", "0.5", "-m", "11", "-d", "7.8"};
  std::vector<std::string> defaulted = {"-u", "metric", "trajectory"};
  defaulted.insert(defaulted.end(), bullet.begin(), bullet.end());
  std::vector<std::string> explicit_speed = defaulted;
  // 853.44 m/s is 2800 × 0.3048, so identical JSON means that omitting -v in metric units means
  // 2800 fps.
  explicit_speed.insert(explicit_speed.end(), {"-v", "853.44"});
  EXPECT_EQ(json_of(home, defaulted), json_of(home, explicit_speed));
}

// The fields of --wind-segment and --bc-segment are trimmed of any Unicode
// white space, as pasted text often holds a no-break space.
TEST(TrajectoryCommand, SegmentFieldsAreTrimmedOfUnicodeWhiteSpace) {
  TempHome home;
  const auto segments = [](const std::string& s) {
    // With space s, the wind segment becomes s10s:s90:300s and the BC segment s1500s:1800:s0.25s.
    // This puts white space before and after fields, and at both ends of the whole argument.
    return trajectory({"--max-range", "300", "--wind-segment", s + "10" + s + ":" + s + "90:300" + s,
                       "--bc-segment", s + "1500" + s + ":1800:" + s + "0.25" + s});
  };
  // The unpadded run must succeed first, so every padded run below has an output to be compared
  // with.
  const RunResult plain = run_orvane(home, segments(""));
  ASSERT_EQ(plain.status, 0) << plain.err;
  const struct {
    const char* name;
    const char* space;
  } spaces[] = {{"tab", "\t"},
                {"no-break space", "\u00a0"},
                {"next line", "\u0085"},
                {"em space", "\u2003"},
                {"narrow no-break space", "\u202f"},
                {"ideographic space", "\u3000"}};
  // Each padded run must match the plain one byte for byte on both streams. A field that was not
  // trimmed would show up as an error, or as a different segment.
  for (const auto& s : spaces) {
    const RunResult spaced = run_orvane(home, segments(s.space));
    EXPECT_EQ(spaced.status, 0) << s.name << ": " << spaced.err;
    EXPECT_EQ(spaced.out, plain.out) << s.name;
    EXPECT_EQ(spaced.err, plain.err) << s.name;
  }
}

TEST(TrajectoryCommand, CsvTemperatureAndPressurePassTheOptionRangeChecks) {
  TempHome home;
  const auto sites = home.path() / "sites.csv";
  // Three rows: "hot" has 900 °F and "thin" has −3 inHg, both outside the option ranges; "fine" is
  // inside them. The file has no other columns, so the remaining conditions stay at their
  // defaults.
  write_file(sites, "NAME,TEMPERATURE,PRESSURE\nhot,900,29.92\nthin,59,-3\nfine,70,29.5\n");
  for (const char* site : {"hot", "thin"}) {
    const RunResult r = run_orvane(home, trajectory({"--location", sites.string(), "--site", site}));
    EXPECT_EQ(r.status, 1) << site << r.err;
    // The message names the column and the row, not an option never typed.
    EXPECT_NE(r.err.find(site == std::string("hot") ? "\"TEMPERATURE 900 F from the location row is out of range"
                                                    : "\"PRESSURE -3 inHg from the location row is out of range"),
              std::string::npos)
        << r.err;
  }
  // The good row of the same file still runs, so the bad rows fail only their own runs and not the
  // whole file.
  EXPECT_EQ(run_orvane(home, trajectory({"--location", sites.string(), "--site", "fine"})).status, 0);
}

TEST(TrajectoryCommand, TypedOptionsBeatCsvRowsAndTheSavedProfile) {
  TempHome home;
  const auto sites = home.path() / "sites.csv";
  // The row gives humidity 90 and altitude 2000. The command then types --humidity 50, which must
  // win.
  write_file(sites, "NAME,HUMIDITY,ALTITUDE\nrange,90,2000\n");
  std::vector<std::string> from_site =
      trajectory({"--location", sites.string(), "--site", "range", "--humidity", "50"});
  const RunResult r = run_orvane(home, from_site);
  EXPECT_NE(r.err.find("Loaded location 'range' from \"" + sites.string() + "\"\n"),
            std::string::npos)
      << r.err;
  // The row has no TEMPERATURE or PRESSURE column. The echo therefore shows the defaults 59.0 and
  // 29.92 next to the row's altitude 2000.
  EXPECT_NE(r.err.find("                  altitude=2000, temp=59.0, pressure=29.92\n"),
            std::string::npos)
      << r.err;
  // This matches a run that types only --altitude 2000. So the row's altitude reached the solve,
  // and its humidity 90 did not.
  EXPECT_EQ(json_of(home, from_site), json_of(home, trajectory({"--altitude", "2000"})));

  // A left-hand G7 profile: typed --twist-right true and --drag-model g1 win.
  const RunResult saved = run_orvane(
      home, {"profile", "save", "lefty", "-v", "2600", "-b", "0.243", "-m", "175", "-d", "0.308",
             "--drag-model", "g7", "--twist-right", "false", "--twist-rate", "10"});
  // The saved profile stores a left-hand twist and G7, which the typed options below override.
  ASSERT_EQ(saved.status, 0) << saved.err;
  const std::vector<std::string> effects = {"--enable-spin-drift", "-o", "csv"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.end(), effects.begin(), effects.end());
    const RunResult result = run_orvane(home, args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const auto left = run({"trajectory", "--saved-profile", "lefty"});
  // With a left-hand twist, the summary CSV reports a negative spin drift, so its text starts with
  // "spin_drift,-".
  EXPECT_NE(left.find("spin_drift,-"), std::string::npos) << left;
  // The comparison run types neither --drag-model nor --twist-right. Equal output means the typed
  // g1 and right twist replaced the profile's G7 and left twist, giving the same shot as the
  // defaults.
  const auto typed_right =
      run({"trajectory", "--saved-profile", "lefty", "--twist-right", "true", "--drag-model", "g1"});
  EXPECT_EQ(typed_right, run({"trajectory", "-v", "2600", "-b", "0.243", "-m", "175", "-d",
                              "0.308", "--twist-rate", "10"}));
}

TEST(TrajectoryCommand, SavedWindKeepsItsDirection) {
  TempHome home;
  const RunResult saved =
      run_orvane(home, {"profile", "save", "windy", "-v", "2600", "-b", "0.5", "-m", "175", "-d",
                        "0.308", "--wind-speed", "10", "--wind-direction", "90"});
  ASSERT_EQ(saved.status, 0) << saved.err;
  // 91.44 is 100 yd in metres, so the samples fall on 100 yd steps up to the 300 yd maximum range.
  const std::vector<std::string> csv = {"-o", "csv", "--full", "--sample-trajectory",
                                        "--sample-interval", "91.44", "--max-range", "300"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.end(), csv.begin(), csv.end());
    const RunResult result = run_orvane(home, args);
    EXPECT_EQ(result.status, 0) << result.err;
    return result.out;
  };
  const auto from_profile = run({"trajectory", "--saved-profile", "windy"});
  // A run from the profile must equal the same shot typed out with a 10 mph wind from 90. The
  // saved direction must not fall back to a default.
  EXPECT_EQ(from_profile, run({"trajectory", "-v", "2600", "-b", "0.5", "-m", "175", "-d",
                               "0.308", "--wind-speed", "10", "--wind-direction", "90"}));
  // A typed direction still wins.
  EXPECT_EQ(run({"trajectory", "--saved-profile", "windy", "--wind-direction", "0"}),
            run({"trajectory", "-v", "2600", "-b", "0.5", "-m", "175", "-d", "0.308",
                 "--wind-speed", "10"}));
}

TEST(TrajectoryCommand, AccuracyAgainstIndependentSolvers) {
  // 175 gr .308 G7 0.243 at 2600 ft/s, 1.5 in sight, 100 yd zero, 15 °C,
  // 1013.25 hPa, dry air: about 432 in below the line of sight and
  // 1088 ft/s at 1000 yd.
  TempHome home;
  // 29.9213 inHg is 1013.25 hPa. With samples every 91.44 m (100 yd), the 1000.00 row is the tenth
  // sample. --max-range 1001 keeps that row inside the range, and --ignore-ground-impact stops the
  // flight from ending before it.
  const RunResult r = run_orvane(
      home, trajectory({"--sight-height", "1.5", "--auto-zero", "100", "--temperature", "59",
                        "--pressure", "29.9213", "--humidity", "0", "--sample-trajectory",
                        "--sample-interval", "91.44", "--full", "--max-range", "1001",
                        "--ignore-ground-impact", "-o", "csv"}));
  ASSERT_EQ(r.status, 0) << r.err;
  const auto at = r.out.find("\n1000.00,");
  ASSERT_NE(at, std::string::npos) << r.out;
  // Everything after the newline is read, but each getline stops at a comma. Only the first four
  // fields of the 1000 yd row are taken: distance, drop, drift and velocity.
  std::stringstream row(r.out.substr(at + 1));
  std::string distance, drop, drift, velocity;
  std::getline(row, distance, ',');
  std::getline(row, drop, ',');
  std::getline(row, drift, ',');
  std::getline(row, velocity, ',');
  // The tolerance is 0.5 % of each reference: 432 ± 2.16 in of drop and 1088 ± 5.44 ft/s.
  EXPECT_NEAR(std::stod(drop), 432.0, 432.0 * 0.005);
  EXPECT_NEAR(std::stod(velocity), 1088.0, 1088.0 * 0.005);
}

// A BCCR table whose correction rises linearly with velocity (0.95 + v /
// 60000), the same with a wrong checksum, and a .308 BC5D table in tables/
// whose multiplier rises with the current velocity (0.9 + v / 30000) and
// whose label holds an escape sequence.
void write_bc_tables(const TempHome& home) {
  // Four axes with 2, 2, 2 and 3 points, plus two drag types, give the 2x2x2x3x2 grid that the
  // load line prints.
  GridSpec bccr;
  bccr.axes = {{{0.2f, 0.5f}, {150.0f, 200.0f}, {1.0f, 1.5f}, {500.0f, 1500.0f, 3000.0f}}};
  bccr.drag_types = 2;
  // Of the five grid indices, only the last axis index `v` is used. At 2600 fps, 0.95 + 2600 /
  // 60000 = 0.9933, the muzzle correction that the cases expect.
  bccr.fill([&](std::size_t, std::size_t, std::size_t, std::size_t, std::size_t v) {
    return 0.95f + bccr.axes[3][v] / 60000.0f;
  });
  write_file(home.path() / "bccr.bin", bccr_file_bytes(bccr));
  // The same grid with its checksum field forced to 1, so the load fails with "Data checksum
  // mismatch".
  write_file(home.path() / "broken.bin", bccr_file_bytes(bccr, {.checksum = 1}));
  GridSpec bc5d;
  bc5d.axes = {{{150.0f, 200.0f}, {0.2f, 0.5f}, {2500.0f, 3000.0f}, {500.0f, 1500.0f, 3000.0f}}};
  bc5d.drag_types = 2;
  // At 2600 fps, 0.9 + 2600 / 30000 = 0.9867. This is the BC5D muzzle correction, and 0.243 ×
  // 0.9867 gives the printed 0.2398.
  bc5d.fill([&](std::size_t, std::size_t, std::size_t, std::size_t, std::size_t v) {
    return 0.9f + bc5d.axes[3][v] / 30000.0f;
  });
  std::filesystem::create_directories(home.path() / "tables");
  // The table is placed under tables/ because the cases reach it only through --bc-table-dir. Its
  // label carries an ESC byte, which the load line must print as U+FFFD (EF BF BD) rather than
  // pass to the terminal.
  write_file(home.path() / "tables/bc5d_308.bin", bc5d_file_bytes(bc5d, 0.308f, "Test\x1b[31mRed"));
}

TEST(TrajectoryCommand, BcTablesCorrectTheBcAndGiveSegments) {
  TempHome home;
  write_bc_tables(home);
  // The BC5D load line is shared by three cases: the BC5D table itself, the fallback after the
  // broken correction table, and the run with --bc-table-auto.
  const std::string bc5d_loaded =
      "BC5D Table: Loaded caliber 0.308 (v2, API Test\xEF\xBF\xBD[31mRed, 2x2x2x3x2 (weight x bc "
      "x muzzle_vel x current_vel x drag_types))\n";
  // Cases that leave out `err_lacks` and `status` forbid nothing and expect success. Only the NaN
  // case expects status 1.
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> err_has;
    std::vector<std::string> err_lacks = {};
    int status = 0;
  } cases[] = {
      {"correction table",
       trajectory({"--bc-table", "bccr.bin"}),
       {"BC Table: Loaded bccr.bin (v1, 2x2x2x3x2)\n"
        "BC Table: Generated 25 velocity-dependent BC segments\n"
        "BC Table: Muzzle correction=0.9933 for BC=0.243 G7 175gr 1.222\" @ 2600fps\n"
        "BC Table: BC range 0.23308 - 0.24118 across velocity envelope\n"
        "Effective values: velocity=2600.0 (trued=2600.0), BC=0.243 (table-corrected=0.2414, "
        "factor=0.9933)\n"}},
      {"correction table below 500 fps: no segments, still the muzzle correction",
       {"trajectory", "-v", "450", "-b", "0.243", "--drag-model", "g7", "-m", "175", "-d", "0.308",
        "--bullet-length", "1.3", "--bc-table", "bccr.bin"},
       {"BC Table: Generated 0 velocity-dependent BC segments\n"
        "BC Table: Muzzle correction=0.9583 for BC=0.243 G7 175gr 1.300\" @ 450fps\n"
        "Effective values: velocity=450.0 (trued=450.0), BC=0.243 (table-corrected=0.2329"},
       {"BC range"}},
      {"NaN BCs leave nothing to range over",
       trajectory({"--bc-table", "bccr.bin", "--bc-adjustment", "NaN"}),
       {"BC Table: BC range NaN - NaN across velocity envelope\n"},
       {},
       1},
      {"correction table that fails its checksum",
       trajectory({"--bc-table", "broken.bin"}),
       {"Warning: Failed to load BC table: Data checksum mismatch\n"
        "         Continuing without BC correction table.\n"},
       {"Effective values"}},
      {"correction table that is missing",
       trajectory({"--bc-table", "missing.bin"}),
       {"Warning: Failed to load BC table: IO error: 'missing.bin': No such file or directory (os error 2)\n"}},
      {"BC5D table",
       trajectory({"--bc-table-dir", "tables"}),
       {bc5d_loaded + "BC5D Table: Generated 25 velocity-dependent BC segments\n"
                      "BC5D Table: 0.308\" caliber, 175.0gr, 1.222\" length (est; not a lookup axis)\n"
                      "BC5D Table: BC range 0.22315 - 0.23935 across velocity envelope\n"
                      "BC5D Table: Muzzle correction=0.9867 for BC=0.243 G7 175gr @ 2600fps\n"
                      "Effective values: velocity=2600.0 (trued=2600.0), BC=0.243 "
                      "(table-corrected=0.2398, factor=0.9867)\n"},
       {"\x1b", "segment ladder"}},
      {"BC5D table with the printed ladder and a given length",
       trajectory({"--bc-table-dir", "tables", "--print-bc-segments", "--bullet-length", "1.24"}),
       {"(user; not a lookup axis)\n",
        "BC5D Table: segment ladder (velocities in fps; paste as arguments):\n"
        "  --bc-segment 2500:2600:0.23935\n"}},
      {"BC5D ladder in metric units",
       {"-u", "metric", "trajectory", "-v", "792.48", "-b", "0.243", "--drag-model", "g7", "-m",
        "11.34", "-d", "7.82", "--bc-table-dir", "tables", "--print-bc-segments"},
       {"(velocities in m/s; paste as arguments):\n  --bc-segment 762:792.48:"}},
      {"no BC5D table for the caliber",
       {"trajectory", "-m", "55", "-d", "0.224", "--bc-table-dir", "tables"},
       {"Warning: No BC5D table data found for caliber 0.224\"\n"},
       {"Effective values", "BC5D Table:"}},
      {"a loaded correction table wins over BC5D tables",
       trajectory({"--bc-table", "bccr.bin", "--bc-table-dir", "tables"}),
       {"BC Table: Loaded bccr.bin"},
       {"BC5D"}},
      {"a correction table that fails leaves the BC5D tables",
       trajectory({"--bc-table", "broken.bin", "--bc-table-dir", "tables"}),
       {"         Continuing without BC correction table.\n" + bc5d_loaded}},
      {"with a directory nothing is downloaded",
       trajectory({"--bc-table-dir", "tables", "--bc-table-auto"}),
       {bc5d_loaded}},
  };
  // Every successful case must also print the trajectory report on standard output. The BC-table
  // lines are then looked for on standard error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = run_orvane(home, c.args);
    // With 450 fps (below the lowest velocity point, 500), no segments are generated. The
    // correction 0.9583 is the table's value at 500, and 0.243 × 0.9583 rounds to 0.2329.
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      EXPECT_NE(r.out.find("TRAJECTORY RESULTS"), std::string::npos);
    }
    // Each expected text is found as a substring of standard error. Several lines joined in one
    // string must therefore appear consecutively and in that order.
    for (const auto& text : c.err_has) EXPECT_NE(r.err.find(text), std::string::npos) << r.err;
    for (const auto& text : c.err_lacks) EXPECT_EQ(r.err.find(text), std::string::npos) << r.err;
  }
}

TEST(TrajectoryCommand, TableCorrectionReachesTheSolveUnlessBandsAreTyped) {
  TempHome home;
  write_bc_tables(home);
  // A run with no table, to show that both kinds of table change what is solved.
  const auto plain = json_of(home, trajectory({}));
  const auto corrected = json_of(home, trajectory({"--bc-table", "bccr.bin"}));
  EXPECT_NE(corrected, plain);
  EXPECT_NE(json_of(home, trajectory({"--bc-table-dir", "tables"})), plain);
  // Typed bands replace the table's bands and its muzzle correction; the
  // table's lines are still written.
  const std::vector<std::string> band = {"--bc-segment", "500:3000:0.25"};
  std::vector<std::string> with_table = band;
  with_table.insert(with_table.end(), {"--bc-table", "bccr.bin"});
  // A typed --bc-segment makes the run with the correction table give the same JSON as the band
  // alone. The table's bands and its muzzle factor are then dropped from the solve.
  EXPECT_EQ(json_of(home, trajectory(with_table)), json_of(home, trajectory(band)));
  // The table is still loaded and reported even though its correction is not used.
  EXPECT_NE(run_orvane(home, trajectory(with_table)).err.find("BC Table: Loaded bccr.bin"),
            std::string::npos);
}

TEST(TrajectoryCommand, GoldenOutputs) {
  TempHome home;
  // Each pair names a golden file and the argv whose output it holds. The runs cover the text
  // table, the ASCII plot, the JSON and CSV summaries, a point CSV and a sample CSV.
  expect_golden_runs(home, {
      {"table.txt", trajectory({"--auto-zero", "100", "--max-range", "500", "--sample-trajectory",
                                "--sample-interval", "91.44", "--wind-speed", "10",
                                "--wind-direction", "90", "--twist-rate", "10",
                                "--enable-spin-drift"})},
      {"plot_ascii.txt", trajectory({"--auto-zero", "100", "--max-range", "300", "--plot", "ascii"})},
      {"summary.json", trajectory({"--auto-zero", "100", "--max-range", "500", "-o", "json"})},
      {"summary.csv", trajectory({"--auto-zero", "100", "--max-range", "500", "-o", "csv"})},
      {"points.csv", trajectory({"--auto-zero", "100", "--max-range", "50", "--full",
                                 "--target-speed", "5", "-o", "csv"})},
      {"samples.csv",
       trajectory({"--auto-zero", "100", "--max-range", "500", "--full", "--sample-trajectory",
                   "--sample-interval", "91.44", "-o", "csv"})},
  });
  // The whole report of the BC5D segments on standard error.
  write_bc_tables(home);
  // The BC5D report with the printed ladder goes to standard error. The whole of that stream is
  // compared against its own golden file.
  const RunResult bc5d = run_orvane(
      home, trajectory({"--bc-table-dir", "tables", "--print-bc-segments", "--max-range", "100"}));
  // A failed run stops the test here, before its error text can be compared with the golden
  // report.
  ASSERT_EQ(bc5d.status, 0) << bc5d.err;
  expect_golden("bc5d_segments.stderr.txt", bc5d.err);
}

}  // namespace
}  // namespace orvane::testing
