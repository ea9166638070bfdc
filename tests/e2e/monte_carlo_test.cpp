// The monte-carlo command end to end: key lines and statuses for a table of
// command lines (the summary mode draws from the operating system's random
// source, so its numbers differ from run to run), and golden outputs of the
// repeatable --wez sweep.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/command_cases.h"
#include "support/golden.h"
#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// Every case shares this projectile and launch. Extra flags go after them, so a case can add or
// repeat an option without restating the load.
std::vector<std::string> monte_carlo(std::vector<std::string> extra) {
  std::vector<std::string> args = {"monte-carlo", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308"};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

// The sweep flags go in front of the case's own flags, then everything is handed to monte_carlo.
// The final order is the base shot, the sweep flags, then the extras.
std::vector<std::string> wez(std::vector<std::string> extra) {
  extra.insert(extra.begin(), {"--wez", "--angle", "0.3"});
  return monte_carlo(extra);
}

// The summary's numbers change from run to run, so its expected output is given as fragments split
// wherever a number falls. Only the fixed text around the numbers is compared.
TEST(MonteCarloCommand, KeyLinesAndStatuses) {
  // The shared tail of the error for a non-finite spread, joined below to the velocity case's own
  // prefix.
  const std::string non_finite = " distribution: variation parameter is non-finite in (log)normal distribution";
  // With -n 0 the summary mode fails with status 1 because no simulation succeeded. The sweep with
  // -n 0 exits 0 and prints a zero probability for each range. The overflow case passes 1.7e308
  // for both spreads: squaring either one already exceeds the range of a double, so their sum in
  // quadrature is refused before any run.
  expect_command_cases({
      {"summary in metres without a target distance",
       monte_carlo({"-n", "200", "--target-radius", "1"}),
       0,
       {"╔════════════════════════════════════════╗\n║      MONTE CARLO RESULTS               ║\n"
        "║      200 simulations                   ║\n╠════════════════════════════════════════╣\n"
        "║ Mean Range:     ",
        " m          ║\n║ Std Dev Range:  ", " m/s        ║\n║ CEP (arrivals):   ", " %          ║\n╚"},
       {},
       {"Hit Probability"}},
      {"hit probability with a target distance",
       monte_carlo({"-n", "100", "--target-distance", "100"}),
       0,
       {"║ Hit Probability:   "},
       {}},
      {"a target the bullet never reaches",
       monte_carlo({"-n", "50", "--target-distance", "3000"}),
       0,
       {"║ CEP (arrivals):         N/A            ║\n║ Target Shortfall:     100.0 %          ║\n"
        "║ Hit Probability:        0.0 %          ║\n"},
       {}},
      {"full JSON",
       {"-u", "metric", "monte-carlo", "-v", "820", "-b", "0.5", "-m", "11", "-d", "7.8", "-n", "50", "-o", "full"},
       0,
       {"{\n  \"mean_range\": ", ",\n  \"cep\": ", ",\n  \"target_shortfall_fraction\": ",
        ",\n  \"hit_probability\": null\n}\n"},
       {}},
      {"statistics CSV",
       monte_carlo({"-n", "50", "-o", "statistics"}),
       0,
       {"range_min,range_max,range_mean,range_std,vel_min,vel_max,vel_mean,vel_std\n"},
       {}},
      {"no runs",
       monte_carlo({"-n", "0"}),
       1,
       {},
       {"Error: OrvaneError { message: \"No successful simulations\" }\n"}},
      {"velocity spread not finite",
       monte_carlo({"--velocity-std=inf"}),
       1,
       {},
       {"Error: OrvaneError { message: \"Invalid velocity" + non_finite + "\" }\n"}},
      {"negative wind direction spread",
       monte_carlo({"--wind-dir-std=-1", "--wind-std=nan"}),
       1,
       {},
       {"Error: OrvaneError { message: \"Wind direction standard deviation must be finite and non-negative\" }\n"}},
      {"bad drag deck comes first",
       monte_carlo({"--wez", "--drag-table", "/nonexistent/deck.csv"}),
       1,
       {},
       {"Error: could not read drag table /nonexistent/deck.csv: "}},
      {"sweep without a target size",
       monte_carlo({"--wez"}),
       1,
       {},
       {"Error: \"--target-size is required with --wez (e.g. --target-size 18x30)\"\n"}},
      {"malformed target size",
       wez({"--target-size", "1x2x3"}),
       1,
       {},
       {"Error: \"--target-size: \\\"1x2x3\\\" has more than one 'x' separator; expected WIDTHxHEIGHT or a "
        "single radius\"\n"}},
      {"zero target size",
       wez({"--target-size", "0"}),
       1,
       {},
       {"Error: \"--target-size: radius must be a positive, finite number, got 0\"\n"}},
      {"sweep step",
       wez({"--target-size", "12", "--wez-step", "0"}),
       1,
       {},
       {"Error: \"--wez-step must be a positive, finite distance\"\n"}},
      {"sweep span",
       wez({"--target-size", "12", "--wez-start", "500", "--wez-end", "400"}),
       1,
       {},
       {"Error: \"--wez-end must be finite and >= --wez-start\"\n"}},
      // A spread that would fail every range's simulation is refused instead
      // of printing P(hit) 0 % for each range.
      {"sweep with a wind spread that is not finite",
       wez({"--target-size", "12", "--wind-std=inf"}),
       1,
       {},
       {"Error: \"--wind-std must be a finite number, got inf\"\n"}},
      {"sweep with a negative wind direction spread",
       wez({"--target-size", "12", "--wind-direction-std=-2"}),
       1,
       {},
       {"Error: \"--wind-direction-std must be finite and not negative, got -2\"\n"}},
      {"sweep with a wind spread that overflows",
       {"-u", "metric", "monte-carlo", "-v", "820", "-b", "0.5", "-m", "11", "-d", "7.8", "--wez",
        "--target-size", "30", "--wind-std", "1.7e308", "--wind-call-error", "1.7e308"},
       1,
       {},
       {"Error: \"--wind-std and --wind-call-error combine in quadrature to a wind spread too large to "
        "simulate\"\n"}},
      {"sweep with no runs still attributes",
       wez({"--target-size", "18x30", "-n", "0", "--wez-end", "300", "-o", "statistics"}),
       0,
       {"200.00,0.0000,other/group,", "300.00,0.0000,other/group,"},
       {}},
  });
}

// The deck is written into the temporary home as a Mach column and a drag-coefficient column. The
// run must load it and print the summary box with nothing on standard error.
TEST(MonteCarloCommand, CustomDragDeck) {
  TempHome home;
  const auto deck = home.path() / "deck.csv";
  std::ofstream(deck) << "mach,cd\n0.5,0.2\n1.0,0.4\n2.0,0.3\n3.0,0.25\n";
  const RunResult r = run_orvane(home, monte_carlo({"-n", "20", "--drag-table", deck.string()}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("MONTE CARLO RESULTS"), std::string::npos);
  EXPECT_EQ(r.err, "");
}

// Unlike the summary mode, the sweep's output is fixed for a given command line, so it can be
// compared with stored golden files.
TEST(MonteCarloCommand, SweepGoldenOutputs) {
  TempHome home;
  const struct {
    const char* file;
    std::vector<std::string> args;
  } goldens[] = {
      {"wez_table.txt", wez({"--target-size", "18x30", "-n", "200", "--wind-speed", "5", "--wind-direction", "90",
                             "--wind-call-error", "2"})},
      {"wez.csv", wez({"--target-size", "18x30", "-n", "200", "-o", "statistics"})},
      {"wez.json",
       {"-u", "metric", "monte-carlo", "-v", "820", "-b", "0.5", "-m", "11", "-d", "7.8", "--angle", "0.3",
        "--wez", "--target-size", "25", "-n", "200", "--wez-start", "100", "--wez-end", "900", "--wez-step",
        "200", "-o", "full"}},
  };
  // All goldens run in one home, in turn, each followed by a second run of the same command.
  for (const auto& golden : goldens) {
    SCOPED_TRACE(golden.file);
    const RunResult r = run_orvane(home, golden.args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    expect_golden(golden.file, r.out);
    // The same command prints the same numbers.
    EXPECT_EQ(run_orvane(home, golden.args).out, r.out);
  }
}

}  // namespace
}  // namespace orvane::testing
