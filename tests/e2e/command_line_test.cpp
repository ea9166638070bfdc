// The command line as a user meets it: which lines parse, which are refused
// and with what message, and where help and version go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_orvane.h"

namespace orvane::testing {
namespace {

// Stream selects which of the two captured outputs must hold the expected text. The test also
// requires the other output to be exactly empty.
enum class Stream { Out, Err };

// A line that must end with `status`, with `expected` on `stream`.
struct Refusal {
  // The words passed after the program name. An empty list runs the binary with no arguments at
  // all.
  std::vector<std::string> args;
  // The expected exit status. Refusals here use 2, while help and version text use 0.
  int status;
  Stream stream;
  // A substring that may appear anywhere in the chosen stream, checked with find rather than by
  // whole-text comparison.
  std::string expected;
};

// gtest finds this overload by argument-dependent lookup, so each parameterised case is named in
// failure output by its argument list instead of by the struct's raw bytes.
void PrintTo(const Refusal& c, std::ostream* os) { *os << ::testing::PrintToString(c.args); }

// Short options with plausible values, appended by with_bullet so that a case is judged only on
// the words it adds around them.
const std::vector<std::string> kBullet = {"-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308"};

// Builds head, then kBullet, then tail, in that order. For example, with_bullet({"monte-carlo"},
// {"--wez-start", "100"}) gives monte-carlo -v 2700 -b 0.5 -m 175 -d 0.308 --wez-start 100.
std::vector<std::string> with_bullet(std::vector<std::string> head, const std::vector<std::string>& tail = {}) {
  head.insert(head.end(), kBullet.begin(), kBullet.end());
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

class CommandLineRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CommandLineRefusal, EndsWithItsStatusAndMessage) {
  const Refusal& c = GetParam();
  // Each case builds its own TempHome, which lives only for this test body.
  TempHome home;
  RunResult r = run_orvane(home, c.args);
  // On a wrong status, stderr is printed so the parser's own message shows why.
  EXPECT_EQ(r.status, c.status) << r.err;
  const std::string& text = c.stream == Stream::Out ? r.out : r.err;
  const std::string& other = c.stream == Stream::Out ? r.err : r.out;
  // A stream can hold several required substrings, so the same argument list can appear in several
  // cases, each checking one piece. For example, the empty line is checked for both Usage: and
  // range-table.
  EXPECT_NE(text.find(c.expected), std::string::npos) << "expected: " << c.expected << "\ngot:\n" << text;
  // This pins where text goes: help and version must leave stderr empty, and refusals must leave
  // stdout empty.
  EXPECT_EQ(other, "");
}

// Help and version exit 0 on stdout, while missing or misspelled commands exit 2 on stderr. The
// long form --help must show [default: 0.0] and the short -h must show [default: 0], so the two
// help texts differ.
INSTANTIATE_TEST_SUITE_P(
    RootHelpAndVersion, CommandLineRefusal,
    ::testing::Values(
        Refusal{{}, 2, Stream::Err, "Usage:"},
        Refusal{{}, 2, Stream::Err, "range-table"},
        Refusal{{"--units", "metric"}, 2, Stream::Err, "error:"},
        Refusal{{"--version"}, 0, Stream::Out, "0.25.0"},
        Refusal{{"-V"}, 0, Stream::Out, "0.25.0"},
        Refusal{{"--help"}, 0, Stream::Out, "High-performance orvane trajectory calculator"},
        Refusal{{"help"}, 0, Stream::Out, "completions"},
        Refusal{{"help", "trajectory"}, 0, Stream::Out, "--velocity-adjustment"},
        Refusal{{"trajectory", "--help"}, 0, Stream::Out, "[default: 0.0]"},
        Refusal{{"trajectory", "-h"}, 0, Stream::Out, "[default: 0]"},
        Refusal{{"trajectory", "-V"}, 2, Stream::Err, "error:"},
        Refusal{{"Trajectory"}, 2, Stream::Err, "error:"},
        Refusal{{"trajectry"}, 2, Stream::Err, "trajectory"},
        Refusal{{"zero", "--velocty", "1"}, 2, Stream::Err, "--velocity"},
        Refusal{{"profile"}, 2, Stream::Err, "delete"},
        Refusal{{"profile"}, 2, Stream::Err, "Manage saved ballistic profiles"},
        Refusal{{"profile", "-u", "metric"}, 2, Stream::Err, "error:"},
        Refusal{{"profile", "--help"}, 0, Stream::Out, "import"},
        Refusal{{"help", "profile"}, 0, Stream::Out, "import"},
        Refusal{{"profile", "help", "save"}, 0, Stream::Out, "Profile name (used for recall)"},
        Refusal{{"help", "help"}, 0, Stream::Out, "Usage: orvane help [COMMAND]..."},
        Refusal{{"profile", "help", "help"}, 0, Stream::Out, "Usage: orvane profile help [COMMAND]..."},
        Refusal{{"solve-json", "extra"}, 2, Stream::Err, "extra"},
        Refusal{{"mcp", "--verbose"}, 2, Stream::Err, "--verbose"}));

// Range refusals print both bounds with six decimals. The value is echoed as given or as parsed:
// -v 7e3 is reported as 7000, nan as NaN. A value only 1e-7 above the 6000 bound is still refused.
INSTANTIATE_TEST_SUITE_P(
    BoundsAndNumbers, CommandLineRefusal,
    ::testing::Values(
        Refusal{{"mpbr", "--velocity", "7000"}, 2, Stream::Err, "7000 is not in range 0.000000..=6000.000000"},
        Refusal{{"mpbr", "-v", "7e3"}, 2, Stream::Err, "7000 is not in range 0.000000..=6000.000000"},
        Refusal{{"trajectory", "--velocity", "6000.0000001"}, 2, Stream::Err,
                "6000.0000001 is not in range 0.000000..=6000.000000"},
        Refusal{{"trajectory", "--bc", "0"}, 2, Stream::Err, "0 is not in range 0.001000..=2.000000"},
        Refusal{{"trajectory", "--time-step", "0.000009"}, 2, Stream::Err,
                "0.000009 is not in range 0.000010..=0.100000"},
        Refusal{{"trajectory", "--time-step", "0.5"}, 2, Stream::Err, "0.5 is not in range 0.000010..=0.100000"},
        Refusal{{"trajectory", "--humidity", "nan"}, 2, Stream::Err, "NaN is not in range 0.000000..=100.000000"},
        Refusal{{"trajectory", "--humidity", "inf"}, 2, Stream::Err, "inf is not in range 0.000000..=100.000000"},
        Refusal{{"trajectory", "--velocity", "abc"}, 2, Stream::Err, "'abc' is not a valid number"},
        Refusal{{"trajectory", "--velocity= 2800"}, 2, Stream::Err, "' 2800' is not a valid number"},
        Refusal{{"trajectory", "--wind-vertical", "-100.5"}, 2, Stream::Err,
                "-100.5 is not in range -100.000000..=100.000000"},
        Refusal{{"trajectory", "--zero-humidity", "101"}, 2, Stream::Err, "zero_humidity"},
        Refusal{{"lead", "--target-length", "0"}, 2, Stream::Err, "0 is not in range 0.001000..=10000.000000"},
        Refusal{{"wind-card", "--wind-angle", "361"}, 2, Stream::Err, "361 is not in range 0.000000..=360.000000"},
        Refusal{{"profile", "save", "p", "-v", "6000.5"}, 2, Stream::Err,
                "6000.5 is not in range 0.000000..=6000.000000"},
        Refusal{{"monte-carlo", "-n", "-5"}, 2, Stream::Err, "error:"},
        Refusal{{"trajectory", "--angle", "1.5.2"}, 2, Stream::Err, "1.5.2"},
        Refusal{{"trajectory", "--drag-table", ""}, 2, Stream::Err, "error:"}));

// A separated negative value such as --angle -1 is refused, while the accepted list below passes
// --angle=-1. Repeated flags are refused, including -v together with --velocity, and so are flags
// whose companion is absent: --wez-start or --target-size without --wez.
INSTANTIATE_TEST_SUITE_P(
    HyphensRepeatsAndRelations, CommandLineRefusal,
    ::testing::Values(
        Refusal{{"trajectory", "--angle", "-1"}, 2, Stream::Err, "-1"},
        Refusal{{"profile", "save", "p", "-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308", "--temperature",
                 "-5"},
                2, Stream::Err, "-5"},
        Refusal{{"trajectory", "--full", "--full"}, 2, Stream::Err, "--full"},
        Refusal{{"trajectory", "-v", "2700", "--velocity", "2800"}, 2, Stream::Err, "--velocity"},
        Refusal{{"-u", "metric", "-u", "metric", "mcp"}, 2, Stream::Err, "--units"},
        Refusal{{"wind-card", "--zero-distance", "100", "--wind-angle", "90", "--wind-angles", "0,90"}, 2,
                Stream::Err, "--wind-angles"},
        Refusal{with_bullet({"monte-carlo"}, {"--wez-start", "100"}), 2, Stream::Err, "--wez"},
        Refusal{with_bullet({"monte-carlo"}, {"--target-size", "10"}), 2, Stream::Err, "--wez"},
        Refusal{{"profile", "show", "a", "b"}, 2, Stream::Err, "'b'"},
        Refusal{{"profile", "list", "x"}, 2, Stream::Err, "'x'"},
        Refusal{{"zero"}, 2, Stream::Err, "--velocity"}));

// Value sets are case-sensitive, so JSON, G7, Ascii, Metric and Bash are all refused. The expected
// text lists the possible values in the order the parser prints them. For true-velocity, -u after
// the subcommand is refused, although the accepted list passes --units there.
INSTANTIATE_TEST_SUITE_P(
    EnumerationsAndUnits, CommandLineRefusal,
    ::testing::Values(
        Refusal{{"trajectory", "--output", "JSON"}, 2, Stream::Err, "json, csv, table, pdf"},
        Refusal{{"trajectory", "--drag-model", "G7"}, 2, Stream::Err, "g1, g7"},
        Refusal{{"trajectory", "--plot", "Ascii"}, 2, Stream::Err, "braille, ascii"},
        Refusal{{"trajectory", "--wind-shear-model", "linear"}, 2, Stream::Err,
                "none, logarithmic, power_law, ekman_spiral, custom_layers"},
        Refusal{{"true-velocity", "--drop-unit", "inches"}, 2, Stream::Err, "mil, moa, in"},
        Refusal{{"monte-carlo", "-o", "table"}, 2, Stream::Err, "summary, full, statistics"},
        Refusal{{"--units", "Metric", "mcp"}, 2, Stream::Err, "metric, imperial"},
        Refusal{with_bullet({"true-velocity", "-u", "metric"}), 2, Stream::Err, "-u"},
        Refusal{{"completions"}, 2, Stream::Err, "SHELL"},
        Refusal{{"completions", "pwsh"}, 2, Stream::Err, "bash, elvish, fish, powershell, zsh"},
        Refusal{{"completions", "Bash"}, 2, Stream::Err, "bash, elvish, fish, powershell, zsh"},
        Refusal{{"completions", "zsh", "fish"}, 2, Stream::Err, "fish"},
        // Invalid UTF-8 in a closed word set is an invalid value, shown with
        // U+FFFD; numbers and free text keep the UTF-8 error.
        Refusal{{"trajectory", "--output", "js\xffon"}, 2, Stream::Err,
                "invalid value 'js\xEF\xBF\xBDon' for '--output <OUTPUT>'\n  [possible values: json, csv, table, pdf]"},
        Refusal{{"trajectory", "--drag-model", "g\xff"}, 2, Stream::Err, "[possible values: g1, g7]"},
        Refusal{{"trajectory", "--plot", "\xff"}, 2, Stream::Err, "[possible values: braille, ascii]"},
        Refusal{{"trajectory", "--twist-right", "\xff"}, 2, Stream::Err, "[possible values: true, false]"},
        Refusal{{"-u", "\xff", "mcp"}, 2, Stream::Err, "[possible values: metric, imperial]"},
        Refusal{{"completions", "\xff"}, 2, Stream::Err,
                "invalid value '\xEF\xBF\xBD' for '<SHELL>'\n  [possible values: bash, elvish, fish, powershell, zsh]"},
        Refusal{{"estimate-bc", "--drag-model", "\xff"}, 2, Stream::Err, "invalid UTF-8 was detected"},
        Refusal{{"trajectory", "--velocity", "\xff"}, 2, Stream::Err, "invalid UTF-8 was detected"}));

// With the bare "--", trajectory becomes a positional word. The parser refuses it as an
// unrecognized subcommand but must not offer it back as a tip.
TEST(CommandLine, TheTypedCommandIsNeverSuggestedBack) {
  TempHome home;
  RunResult r = run_orvane(home, {"--", "trajectory"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("unrecognized subcommand 'trajectory'"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("tip:"), std::string::npos) << r.err;
}

// exponential is accepted further down, yet neither it nor any other alias may appear in the list
// of possible values.
TEST(CommandLine, WindShearAliasesAreNeverListed) {
  TempHome home;
  RunResult r = run_orvane(home, {"trajectory", "--wind-shear-model", "linear"});
  EXPECT_EQ(r.status, 2);
  // The trailing commas on "ekman," and "custom," look for a bare alias as a list entry. The
  // listed names ekman_spiral and custom_layers contain "ekman_" and "custom_", not those strings,
  // so only a bare alias would match.
  for (const char* alias : {"exponential", "powerlaw", "power-law", "ekman,", "custom,", "ekman-spiral"}) {
    EXPECT_EQ(r.err.find(alias), std::string::npos) << alias;
  }
}

// Lines that must get past the parser: whatever the command then does, the
// run is not a usage error.
TEST(CommandLine, AcceptedLinesAreNotUsageErrors) {
  // These lines must get past the parser. They include a negative value attached with =, an
  // explicit +5 count, an empty --powder value (whereas an empty --drag-table is refused), nan for
  // --angle, and repeated --wind-segment options.
  const std::vector<std::vector<std::string>> accepted = {
      {"trajectory", "--angle=-1"},
      {"trajectory", "--shooting-angle", "-5"},
      {"trajectory", "--velocity-adjustment", "-20", "--wind-vertical", "-3"},
      {"trajectory", "--wind-vertical", "-100"},
      {"trajectory", "--velocity", "6000", "--bc", "0.001", "--humidity", "100"},
      {"trajectory", "--plot", "--full"},
      {"trajectory", "--plot", "ascii"},
      {"trajectory", "--wind-shear-model", "exponential", "--wind-segment", "1:2:3", "--wind-segment", "4:5:6"},
      {"trajectory", "--cant-angle", "2", "--powder", "", "--angle", "nan"},
      {"trajectory", "-v", "2.8e3"},
      {"mcp", "-u", "metric"},
      {"profile", "list", "-u", "metric"},
      {"stability", "-l", "1.2", "-t", "10", "--velocity", "7000"},
      {"true-velocity", "--offline", "--units", "metric", "--drop-unit", "in", "--measured-drop", "3", "--range",
       "500", "-b", "0.5", "-m", "175", "-d", "0.308"},
      with_bullet({"monte-carlo"}, {"-n", "+5", "--wez", "--wez-start", "100", "--target-size", "10x20"}),
      with_bullet({"profile", "save", "p"}, {"--temperature=-5", "--shooting-angle", "-5", "--twist-right", "false"}),
  };
  for (const std::vector<std::string>& args : accepted) {
    // A fresh home is built for each line, so one line's saved profile cannot affect the next.
    TempHome home;
    // Each run is given an empty stdin_text, so a command that reads standard input is handed
    // nothing to read.
    RunResult r = run_orvane(home, args, {.stdin_text = ""});
    // Any status except 2 passes, so a command may still fail on its own terms (for example,
    // status 1). Only a parser refusal, which uses 2 and prints "error:", fails this test.
    EXPECT_NE(r.status, 2) << ::testing::PrintToString(args) << "\n" << r.err;
    EXPECT_EQ(r.err.find("error:"), std::string::npos) << ::testing::PrintToString(args) << "\n" << r.err;
  }
}

}  // namespace
}  // namespace orvane::testing
