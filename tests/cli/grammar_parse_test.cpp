// Command lines parsed against the real root command: what each yields or
// how it is refused.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "args/parse.h"
#include "cli/grammar.h"

namespace orvane::cli {
namespace {

using args::Choice;
using args::Value;

// One expected result for an option id at the matched level. Ids are the underscore forms passed
// unchanged to Matches::find, e.g. "wind_vertical" for --wind-vertical; an alias such as
// --cant-angle fills the id "cant".
struct Expect {
  std::string id;
  std::optional<Value> value;  // nothing: the id holds no value
};

// One command line plus what parsing it must yield. check treats a Line as refused exactly when
// error_contains is non-empty, so accepted lines must leave it empty.
struct Line {
  // The argument words with no program name in front; an empty list is the bare invocation, and
  // the first word is the first thing the parser sees.
  std::vector<std::string> words;
  // Accepted lines: the chosen command path and values at its deepest level.
  std::vector<std::string> path;
  // Checked only at the deepest level reached by walking path, and each only against its id's
  // first stored value.
  std::vector<Expect> values;
  // Refused lines: texts the report must contain (empty for accepted lines).
  std::vector<std::string> error_contains;
};

// Builds an accepted line whose path is only the first word that does not start with '-'. For
// {"trajectory", "--velocity", "6000"} the path is {"trajectory"}. For {"-u", "metric", "mcp"} it
// would be {"metric"}, which is not a command, so lines with options before the subcommand use
// ok_at instead. So do nested paths such as profile save.
Line ok(std::vector<std::string> words, std::vector<Expect> values = {}) {
  // words is copied rather than moved because the loop below still reads it; error_contains stays
  // empty, which marks the line as accepted.
  Line line{words, {}, std::move(values), {}};
  for (const std::string& w : words) {
    // Once path holds one entry this condition fails for every later word, so only the first
    // qualifying word is kept; empty words are skipped.
    if (!w.empty() && w[0] != '-' && line.path.empty()) line.path.push_back(w);
  }
  return line;
}
// An empty path makes check look values up on the root matches, which is how results of the global
// -u/--units are read.
Line ok_at(std::vector<std::string> path, std::vector<std::string> words, std::vector<Expect> values = {}) {
  return Line{std::move(words), std::move(path), std::move(values), {}};
}
// "error:" is always put first, so a caller's own list still demands it and the list is never
// empty. check relies on that non-empty list to treat the line as refused.
Line refused(std::vector<std::string> words, std::vector<std::string> contains = {"error:"}) {
  contains.insert(contains.begin(), "error:");
  return Line{std::move(words), {}, {}, std::move(contains)};
}

// Builds the real root command once, on first call, and every test shares that instance; a
// function-local static is initialised only once even under concurrent calls.
const args::Command& root() {
  static const args::Command command = build_root_command();
  return command;
}

// head is taken by value so shared word lists such as kMc stay unchanged. with(kMc, {"--num-sims",
// "+5"}) gives the nine kMc words followed by the two new ones.
std::vector<std::string> with(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Parses one Line against root() and checks either the refusal report or the chosen subcommand
// path and values. A failed ASSERT returns from check only, so the caller's loop still goes on to
// the next line.
void check(const Line& line) {
  std::string shown;
  // Brackets show each word's exact extent, so empty words and leading spaces, as in "--velocity=
  // 2800", stay visible in failure traces.
  for (const std::string& w : line.words) shown += "[" + w + "] ";
  SCOPED_TRACE(shown);
  // Every parse in this file passes ColorChoice::Never, so all text searches run against output
  // produced with that setting.
  auto parsed = args::parse(root(), line.words, {args::ColorChoice::Never});
  if (!line.error_contains.empty()) {
    ASSERT_FALSE(parsed.ok()) << "accepted";
    const args::Exit& exit = parsed.error();
    // A refused line must be a plain usage error: ExitKind::Error, status 2, on stderr. Help and
    // version exits also arrive in the error slot, but with other kinds and statuses.
    EXPECT_EQ(exit.kind, args::ExitKind::Error);
    EXPECT_EQ(exit.status, 2);
    EXPECT_TRUE(exit.to_stderr);
    // Each fragment only has to occur somewhere in the text; the order among fragments is not
    // checked.
    for (const std::string& part : line.error_contains)
      EXPECT_NE(exit.text.find(part), std::string::npos) << "missing '" << part << "' in:\n" << exit.text;
    return;
  }
  // On an unexpected refusal, the parser's own report becomes the failure message.
  ASSERT_TRUE(parsed.ok()) << parsed.error().text;
  // level starts at the root matches and moves one subcommand down per path entry.
  const args::Matches* level = &*parsed;
  for (const std::string& name : line.path) {
    // The name is compared before descending, so a line that picks another subcommand fails here
    // rather than later on a missing value.
    ASSERT_EQ(level->subcommand_name(), name);
    level = level->subcommand();
    ASSERT_NE(level, nullptr);
  }
  // Only the listed ids are checked; any other value at this level is ignored.
  for (const Expect& e : line.values) {
    SCOPED_TRACE(e.id);
    const args::ArgValues* found = level->find(e.id);
    // An expectation without a value passes either when the id has no entry or when its entry
    // holds no values.
    if (!e.value) {
      EXPECT_TRUE(found == nullptr || found->values.empty());
      continue;
    }
    ASSERT_NE(found, nullptr);
    ASSERT_FALSE(found->values.empty());
    // Only the first value is compared, so for --wind-segment 10:90:300 --wind-segment 5:270:600
    // the expectation names 10:90:300. Throughout this file each expectation uses the C++ type the
    // option yields: double, std::uint64_t, float, bool, std::string or Choice.
    EXPECT_TRUE(found->values.front() == *e.value);
  }
}

// Smallest word lists the named subcommands accept; tests append more with with(). Refused lines
// that drop one option show what is required: monte-carlo without -d reports --diameter, and zero
// without --target-distance reports that option.
const std::vector<std::string> kMc = {"monte-carlo", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308"};
const std::vector<std::string> kZero = {"zero", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308",
                                        "--target-distance", "100"};
const std::vector<std::string> kTv = {"true-velocity", "--measured-drop", "2.5", "--range", "500", "-b", "0.475",
                                      "-m", "168", "-d", "0.308"};
// kSave goes two levels deep, profile then save, with "rifle" as the positional name, so lines
// built from it need ok_at({"profile", "save"}, ...) to be checked at the save level.
const std::vector<std::string> kSave = {"profile", "save", "rifle", "--velocity", "2800", "--bc", "0.5",
                                        "--mass", "175", "--diameter", "0.308"};

// A subcommand is always needed, and command names are case-sensitive. A misspelled name is
// reported together with the close name, and -V is refused once a subcommand has been chosen.
TEST(GrammarParse, RootAndGlobalUnits) {
  // --units is accepted before or after the subcommand, and the later occurrence wins. "-u
  // imperial trajectory --units metric" ends as Choice{0}, the value "metric" gives, while no
  // --units leaves Choice{1}. Typing -u twice before the subcommand is refused. After
  // true-velocity only the long --units is taken, and its level holds the value typed at either
  // place.
  const std::vector<Line> lines = {
      refused({"--units", "metric"}),
      refused({"--units", "Metric", "mcp"}, {"metric", "imperial"}),
      refused({"-u", "metric", "-u", "imperial", "mcp"}),
      refused({"Trajectory"}),
      refused({"trajectry"}, {"trajectory"}),
      refused({"trajectory", "-V"}),
      ok_at({}, {"-u", "metric", "mcp"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"mcp", "-u", "metric"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"trajectory"}, {{"units", Value{Choice{1}}}}),
      ok_at({}, {"trajectory", "-u", "metric"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"-u", "metric", "trajectory"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"-u", "imperial", "trajectory", "--units", "metric"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"-u", "metric", "profile", "list"}, {{"units", Value{Choice{0}}}}),
      ok_at({}, {"profile", "list", "-u", "metric"}, {{"units", Value{Choice{0}}}}),
      // true-velocity's own --units receives the value typed at either place.
      ok_at({}, with({"-u", "metric"}, kTv), {{"units", Value{Choice{0}}}}),
      ok_at({"true-velocity"}, with({"-u", "metric"}, kTv), {{"units", Value{Choice{0}}}}),
      ok_at({}, with(kTv, {"--units", "metric"}), {{"units", Value{Choice{0}}}}),
      ok_at({"true-velocity"}, with(kTv, {"--units", "metric"}), {{"units", Value{Choice{0}}}}),
      ok_at({"true-velocity"}, with(with({"-u", "imperial"}, kTv), {"--units", "metric"}),
            {{"units", Value{Choice{0}}}}),
      ok_at({"true-velocity"}, kTv, {{"units", Value{Choice{1}}}}),
      refused(with(kTv, {"-u", "metric"})),
  };
  // Lines are checked one by one in the order listed.
  for (const Line& line : lines) check(line);
}

TEST(GrammarParse, HelpVersionAndBareCommands) {
  // No words at all gives usage help as an error exit: HelpOnError, status 2, on stderr.
  auto bare = args::parse(root(), std::vector<std::string>{}, {args::ColorChoice::Never});
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().kind, args::ExitKind::HelpOnError);
  EXPECT_EQ(bare.error().status, 2);
  EXPECT_TRUE(bare.error().to_stderr);

  // Both spellings of the version flag give a Version exit with status 0 that is not sent to
  // stderr.
  for (const char* flag : {"-V", "--version"}) {
    auto version = args::parse(root(), std::vector<std::string>{flag}, {args::ColorChoice::Never});
    ASSERT_FALSE(version.ok());
    EXPECT_EQ(version.error().kind, args::ExitKind::Version);
    EXPECT_EQ(version.error().status, 0);
    EXPECT_FALSE(version.error().to_stderr);
    EXPECT_NE(version.error().text.find("0.25.0"), std::string::npos);
  }

  // Plain "help" only needs status 0 here; the loop checks that all seventeen entries appear in
  // this order.
  auto help = args::parse(root(), std::vector<std::string>{"help"}, {args::ColorChoice::Never});
  ASSERT_FALSE(help.ok());
  EXPECT_EQ(help.error().status, 0);
  // at keeps the position of the last name found, and the next name is searched from there, so any
  // reordering of the listing fails. The two leading spaces make a name match only where it is
  // indented, as in a listing entry.
  std::size_t at = 0;
  for (const char* name : {"solve-json", "mcp", "trajectory", "monte-carlo", "zero", "estimate-bc",
                           "generate-bc-segments", "true-velocity", "mpbr", "come-ups", "lead", "wind-card",
                           "stability", "range-table", "profile", "completions", "help"}) {
    std::size_t found = help.error().text.find(std::string("  ") + name, at);
    ASSERT_NE(found, std::string::npos) << name << " out of order in:\n" << help.error().text;
    at = found;
  }

  // A group typed without one of its subcommands behaves like the bare root: HelpOnError with
  // status 2. Its six entries must be listed in this order.
  auto profile = args::parse(root(), std::vector<std::string>{"profile"}, {args::ColorChoice::Never});
  ASSERT_FALSE(profile.ok());
  EXPECT_EQ(profile.error().kind, args::ExitKind::HelpOnError);
  EXPECT_EQ(profile.error().status, 2);
  at = 0;
  for (const char* name : {"save", "import", "list", "show", "delete", "help"}) {
    std::size_t found = profile.error().text.find(std::string("  ") + name, at);
    ASSERT_NE(found, std::string::npos) << name << " out of order in:\n" << profile.error().text;
    at = found;
  }
  // "help profile" and "profile --help" both give the group's help as a Help exit with status 0,
  // not on stderr.
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"help", "profile"}, std::vector<std::string>{"profile", "--help"}}) {
    auto shown = args::parse(root(), words, {args::ColorChoice::Never});
    ASSERT_FALSE(shown.ok());
    EXPECT_EQ(shown.error().kind, args::ExitKind::Help);
    EXPECT_EQ(shown.error().status, 0);
    EXPECT_FALSE(shown.error().to_stderr);
    EXPECT_NE(shown.error().text.find("Manage saved ballistic profiles"), std::string::npos);
  }

  // Run-time defaults show as "0"; the hidden alias is never listed.
  const std::string trajectory_help = args::help_text(root(), {"trajectory"});
  EXPECT_NE(trajectory_help.find("[default: 0]"), std::string::npos);
  EXPECT_NE(trajectory_help.find("[default: 0.0]"), std::string::npos);
  // --cant-angle is still accepted as cant and "exponential" still selects a --wind-shear-model
  // value, yet neither text may appear in trajectory's help.
  EXPECT_EQ(trajectory_help.find("cant-angle"), std::string::npos);
  EXPECT_EQ(trajectory_help.find("exponential"), std::string::npos);
  // In contrast, monte-carlo's --wind-dir-std, which fills wind_direction_std, must be listed.
  EXPECT_NE(args::help_text(root(), {"monte-carlo"}).find("wind-dir-std"), std::string::npos);
}

// Bounds are inclusive: --velocity 6000 passes and 6000.0000001 fails. The report prints both ends
// with six decimals, as in 0.000000..=6000.000000, and where given the id, such as zero_humidity.
// Bounded options refuse nan and inf, while --angle nan, which shows no range, passes. Exponent
// forms (2.8e3, 1e3) and a leading + (+5) parse, and text after '=' is not trimmed.
TEST(GrammarParse, NumbersBoundsAndLeadingHyphens) {
  // A negative number given as a separate word is taken only by some options: --wind-vertical
  // -100, --latitude -33.9 and zero's --target-height -2 pass, while --angle -1, --cant -2,
  // --powder-temp -5 and zero's --altitude -100 are refused. The "--opt=-1" form reaches those
  // options, after which unsigned or non-negative options refuse the number itself. Integer
  // options take the full std::uint64_t range but no fraction or sign. An option word never
  // becomes another option's value. One option name can carry different bounds per subcommand:
  // --humidity 150 passes wind-card, but 100.5 fails range-table.
  const std::vector<Line> lines = {
      ok({"trajectory", "--velocity", "6000", "--bc", "0.001"}, {{"velocity", Value{6000.0}}, {"bc", Value{0.001}}}),
      refused({"trajectory", "--velocity", "6000.0000001"},
              {"6000.0000001 is not in range 0.000000..=6000.000000", "velocity"}),
      refused({"trajectory", "--bc", "0"}, {"0 is not in range 0.001000..=2.000000"}),
      refused({"trajectory", "--time-step", "0.000009"}, {"0.000009 is not in range 0.000010..=0.100000"}),
      refused({"trajectory", "--humidity", "nan"}, {"NaN is not in range 0.000000..=100.000000"}),
      refused({"trajectory", "--humidity", "inf"}, {"inf is not in range 0.000000..=100.000000"}),
      refused({"trajectory", "--zero-humidity", "101"}, {"101 is not in range 0.000000..=100.000000",
                                                         "zero_humidity"}),
      ok({"trajectory", "--angle", "nan"}),
      refused({"trajectory", "--velocity", "abc"}, {"'abc' is not a valid number"}),
      refused({"trajectory", "--velocity= 2800"}, {"' 2800' is not a valid number"}),
      ok({"trajectory", "--velocity", "2.8e3"}, {{"velocity", Value{2800.0}}}),
      refused({"trajectory", "--velocity=-1"}, {"-1 is not in range 0.000000..=6000.000000"}),
      ok({"trajectory", "--wind-vertical", "-100"}, {{"wind_vertical", Value{-100.0}}}),
      ok({"trajectory", "--wind-vertical", "100"}, {{"wind_vertical", Value{100.0}}}),
      refused({"trajectory", "--wind-vertical", "-100.5"}, {"-100.5 is not in range -100.000000..=100.000000"}),
      ok({"trajectory", "--velocity-adjustment", "-25"}, {{"velocity_adjustment", Value{-25.0}}}),
      refused({"trajectory", "--angle", "-1"}),
      ok({"trajectory", "--angle=-1"}, {{"angle", Value{-1.0}}}),
      ok({"trajectory", "--shooting-angle", "-5"}, {{"shooting_angle", Value{-5.0}}}),
      ok({"trajectory", "--latitude", "-33.9", "--longitude", "-118.2"},
         {{"latitude", Value{-33.9}}, {"longitude", Value{-118.2}}}),
      refused({"trajectory", "--latitude", "90.5"}, {"90.5 is not in range -90.000000..=90.000000"}),
      refused({"trajectory", "--cant", "-2"}),
      ok({"trajectory", "--cant=-2"}, {{"cant", Value{-2.0}}}),
      ok({"trajectory", "--zero-temperature", "-12", "--zero-altitude", "-50", "--zero-powder-temp", "-5"},
         {{"zero_temperature", Value{-12.0}}, {"zero_altitude", Value{-50.0}}, {"zero_powder_temp", Value{-5.0}}}),
      refused({"trajectory", "--powder-temp", "-5"}),
      ok({"trajectory", "--powder-temp=-5"}, {{"powder_temp", Value{-5.0}}}),
      ok({"trajectory", "--api-timeout", "0"}, {{"api_timeout", Value{std::uint64_t{0}}}}),
      ok({"trajectory", "--api-timeout", "18446744073709551615"},
         {{"api_timeout", Value{std::uint64_t{18446744073709551615u}}}}),
      refused({"trajectory", "--api-timeout", "2.5"}),
      refused({"trajectory", "--api-timeout=-1"}),
      ok({"trajectory", "--font-scale", "1.5"}, {{"font_scale", Value{1.5f}}}),
      refused({"trajectory", "--font-scale", "big"}),
      refused({"trajectory", "--target-speed", "300.5"}, {"300.5 is not in range 0.000000..=300.000000"}),
      refused({"monte-carlo", "--num-sims", "-5"}),
      ok(with(kMc, {"--num-sims", "+5"}), {{"num_sims", Value{std::uint64_t{5}}}}),
      ok(with(kMc, {"--num-sims", "0"}), {{"num_sims", Value{std::uint64_t{0}}}}),
      refused(with(kMc, {"--num-sims", "1.5"})),
      refused(with(kMc, {"--num-sims=-5"})),
      ok(with(kMc, {"--wind-vertical", "-5"}), {{"wind_vertical", Value{-5.0}}}),
      refused(with(kMc, {"--cant", "-2"})),
      ok(with(kMc, {"--cant=-2"}), {{"cant", Value{-2.0}}}),
      ok(with(kZero, {"--target-height", "-2"}), {{"target_height", Value{-2.0}}}),
      refused(with(kZero, {"--altitude", "-100"})),
      ok(with(kZero, {"--altitude=-100"}), {{"altitude", Value{-100.0}}}),
      refused(with(kZero, {"--target-height", "--altitude", "5"})),
      ok({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--drop1", "-12.5", "--drop2", "-30"},
         {{"drop1", Value{-12.5}}, {"drop2", Value{-30.0}}}),
      refused({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--distance1", "-100"}),
      ok({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--distance1=-100"},
         {{"distance1", Value{-100.0}}}),
      refused(with(kTv, {"--measured-drop", "-1.2"})),
      ok({"true-velocity", "--measured-drop=-1.2", "--range", "500", "-b", "0.475", "-m", "168", "-d", "0.308"},
         {{"measured_drop", Value{-1.2}}}),
      refused({"mpbr", "--temperature", "-10"}),
      ok({"mpbr", "--temperature=-10", "--altitude=-200", "--vital-zone", "0"},
         {{"temperature", Value{-10.0}}, {"altitude", Value{-200.0}}, {"vital_zone", Value{0.0}}}),
      refused({"mpbr", "--diameter", "0.005"}, {"0.005 is not in range 0.010000..=60.000000"}),
      refused({"come-ups", "--zero-distance", "100", "--step", "100000.5"},
              {"100000.5 is not in range 0.001000..=100000.000000"}),
      refused({"come-ups", "--zero-distance", "100", "--wind-direction", "-90"}),
      ok({"lead", "--target-speed", "10", "--target-angle", "450", "--start", "700", "--end", "600",
          "--wind-speed", "1e3"},
         {{"target_angle", Value{450.0}}, {"wind_speed", Value{1000.0}}}),
      refused({"lead", "--target-speed", "10", "--target-length", "0"},
              {"0 is not in range 0.001000..=10000.000000"}),
      ok({"wind-card", "--zero-distance", "100", "--humidity", "150", "--wind-angles=-10,400"},
         {{"humidity", Value{150.0}}, {"wind_angles", Value{std::string("-10,400")}}}),
      refused({"wind-card", "--zero-distance", "100", "--wind-angle=-10"},
              {"-10 is not in range 0.000000..=360.000000"}),
      ok({"stability", "-l", "1.2", "-t", "10", "--velocity", "inf", "--mass", "5000", "--diameter", "0"}),
      ok({"range-table", "--zero-distance", "100", "--velocity", "7000", "--bc", "0", "--mass", "0",
          "--diameter", "100", "--step", "100000"}),
      refused({"range-table", "--zero-distance", "100", "--humidity", "100.5"}),
      refused(with(kSave, {"-v", "6000.5"})),
      ok_at({"profile", "save"}, {"profile", "save", "p", "-v", "6000", "-b", "2", "-m", "2000", "-d", "60",
                                  "--temperature=inf", "--wind-speed=-5", "--shooting-angle", "-5"},
            {{"velocity", Value{6000.0}}, {"wind_speed", Value{-5.0}}, {"shooting_angle", Value{-5.0}}}),
      refused({"profile", "save", "p", "-v", "6000.5", "-b", "2", "-m", "2000", "-d", "60"},
              {"6000.5 is not in range 0.000000..=6000.000000"}),
      refused(with(kSave, {"--temperature", "-5"})),
  };
  for (const Line& line : lines) check(line);
}

// Choice names are case-sensitive, and a refusal lists the accepted names in order. A Choice's
// number is the name's zero-based position in that list. With "json, csv, table, pdf", pdf is
// Choice{3}; with "mil, moa, in", in is Choice{2}.
TEST(GrammarParse, EnumerationsAreCaseSensitiveWithHiddenAliases) {
  // Words outside the printed list can still map onto it. exponential, powerlaw and power-law all
  // give Choice{2}, the slot of power_law, and ekman and custom give 3 and 4. generate-bc-segments
  // and estimate-bc take --drag-model as plain text, keeping "anything" and "G7" unchanged.
  // completions needs exactly one SHELL word.
  const std::vector<Line> lines = {
      ok({"trajectory", "--output", "json"}, {{"output", Value{Choice{0}}}}),
      refused({"trajectory", "--output", "JSON"}, {"json, csv, table, pdf"}),
      refused({"trajectory", "-o", "xml"}, {"json, csv, table, pdf"}),
      ok({"trajectory", "--wind-shear-model", "exponential"}, {{"wind_shear_model", Value{Choice{2}}}}),
      ok({"trajectory", "--wind-shear-model", "powerlaw"}, {{"wind_shear_model", Value{Choice{2}}}}),
      ok({"trajectory", "--wind-shear-model", "power-law"}, {{"wind_shear_model", Value{Choice{2}}}}),
      ok({"trajectory", "--wind-shear-model", "ekman"}, {{"wind_shear_model", Value{Choice{3}}}}),
      ok({"trajectory", "--wind-shear-model", "custom"}, {{"wind_shear_model", Value{Choice{4}}}}),
      ok({"trajectory", "--wind-shear-model", "logarithmic"}, {{"wind_shear_model", Value{Choice{1}}}}),
      refused({"trajectory", "--wind-shear-model", "linear"},
              {"none, logarithmic, power_law, ekman_spiral, custom_layers"}),
      refused({"trajectory", "--drag-model", "custom"}, {"g1, g7"}),
      refused({"trajectory", "--drag-model", "G7"}, {"g1, g7"}),
      ok({"trajectory", "--drag-model", "g7"}, {{"drag_model", Value{Choice{1}}}}),
      ok({"trajectory", "--adjustment-unit", "moa"}, {{"adjustment_unit", Value{Choice{1}}}}),
      refused({"trajectory", "--adjustment-unit", "mrad"}),
      ok(with(kTv, {"--drop-unit", "in"}), {{"drop_unit", Value{Choice{2}}}}),
      refused(with(kTv, {"--drop-unit", "inches"}), {"mil, moa, in"}),
      refused(with(kTv, {"--drag-model", "G7"})),
      ok(with(kMc, {"--output", "statistics"}), {{"output", Value{Choice{2}}}}),
      refused(with(kMc, {"--output", "table"}), {"summary, full, statistics"}),
      refused({"come-ups", "--zero-distance", "100", "--adjustment-unit", "MOA"}),
      refused({"range-table", "--zero-distance", "100", "--drag-model", "G1"}),
      ok({"completions", "powershell"}, {{"shell", Value{Choice{3}}}}),
      refused({"completions", "Bash"}, {"bash, elvish, fish, powershell, zsh"}),
      refused({"completions", "pwsh"}),
      refused({"completions"}, {"SHELL"}),
      refused({"completions", "zsh", "fish"}),
      refused(with(kSave, {"--drag-model", "G7"})),
      ok_at({"profile", "save"}, with(kSave, {"--drag-model", "g7"}), {{"drag_model", Value{Choice{1}}}}),
      ok({"generate-bc-segments", "-b", "0.5", "-m", "175", "-d", "0.308", "--drag-model", "anything"},
         {{"drag_model", Value{std::string("anything")}}}),
      ok({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308", "--drag-model", "G7", "-o", "pdf"},
         {{"drag_model", Value{std::string("G7")}}, {"output", Value{Choice{3}}}}),
  };
  for (const Line& line : lines) check(line);
}

// --wez-start and --target-size each need --wez, and --wind-angle and --wind-angles exclude each
// other in either order. Missing required options and positionals are named in the report, such as
// --zero-distance, --twist-rate, <NAME> or <FILE>. An empty positional is refused. Under profile
// save, --twist-right needs an explicit true or false, unlike under trajectory.
TEST(GrammarParse, OptionalValuesRepeatsRelationsAndRequiredArguments) {
  // --plot takes an optional value. Alone, or followed by another option, it yields the first
  // listed choice, but a following plain word is taken as its value, so "--plot json" is refused.
  // --twist-right works alike with true or false and defaults to true. Single-valued options
  // refuse a second occurrence, flags refuse "=yes", and --wind-segment and --observed may repeat.
  // --cant-angle fills cant and conflicts with --cant. An empty "=" value is refused by --profile
  // and --drag-table but stored as an empty string by --site and --powder.
  const std::vector<Line> lines = {
      ok({"trajectory", "--plot"}, {{"plot", Value{Choice{0}}}}),
      ok({"trajectory", "--plot", "-o", "json"}, {{"plot", Value{Choice{0}}}, {"output", Value{Choice{0}}}}),
      ok({"trajectory", "--plot", "ascii"}, {{"plot", Value{Choice{1}}}}),
      refused({"trajectory", "--plot", "json"}, {"braille, ascii"}),
      ok({"trajectory"}, {{"plot", std::nullopt}, {"twist_right", Value{true}}}),
      ok({"trajectory", "--twist-right"}, {{"twist_right", Value{true}}}),
      ok({"trajectory", "--twist-right", "--use-euler"}, {{"twist_right", Value{true}}, {"use_euler", Value{true}}}),
      ok({"trajectory", "--twist-right", "false"}, {{"twist_right", Value{false}}}),
      ok({"trajectory", "--twist-right=false"}, {{"twist_right", Value{false}}}),
      refused({"trajectory", "--twist-right", "no"}, {"true, false"}),
      ok({"trajectory", "--use-euler", "--use-rk4-fixed", "--enable-magnus", "--enable-coriolis"}),
      ok({"trajectory", "--wind-segment", "10:90:300", "--wind-segment", "5:270:600"},
         {{"wind_segment", Value{std::string("10:90:300")}}}),
      refused({"trajectory", "--velocity", "2800", "--velocity", "2900"}),
      refused({"trajectory", "--full", "--full"}),
      refused({"trajectory", "--full=yes"}),
      ok({"trajectory", "--cant-angle", "3"}, {{"cant", Value{3.0}}}),
      refused({"trajectory", "--cant", "1", "--cant-angle", "2"}),
      refused({"trajectory", "--profile="}),
      refused({"trajectory", "--drag-table="}),
      ok({"trajectory", "--site=", "--powder="}, {{"site", Value{std::string()}}, {"powder", Value{std::string()}}}),
      ok({"trajectory", "--weather-zone-interpolation", "spline", "--font-preset", "huge"},
         {{"weather_zone_interpolation", Value{std::string("spline")}}, {"font_preset", Value{std::string("huge")}}}),
      ok(with(kMc, {"--cant-angle", "2", "--wind-dir-std", "5"}),
         {{"cant", Value{2.0}}, {"wind_direction_std", Value{5.0}}}),
      refused(with(kMc, {"--wez-start", "300"}), {"--wez"}),
      ok(with(kMc, {"--wez-start", "300", "--wez"}), {{"wez_start", Value{300.0}}, {"wez", Value{true}}}),
      ok(with(kMc, {"--wez"}), {{"wez", Value{true}}, {"target_size", std::nullopt}}),
      refused(with(kMc, {"--target-size", "18x30"}), {"--wez"}),
      refused({"monte-carlo", "-v", "2700", "-b", "0.5", "-m", "168"}, {"--diameter"}),
      refused({"zero", "-v", "2700", "-b", "0.5", "-m", "168", "-d", "0.308"}, {"--target-distance"}),
      refused(with(kZero, {"--altitude", "100", "--altitude", "200"})),
      ok(with(kTv, {"--observed", "600:3.1", "--observed", "800:5.2", "--offline", "--offline-fallback"}),
         {{"observed", Value{std::string("600:3.1")}}, {"offline", Value{true}}, {"offline_fallback", Value{true}}}),
      refused({"come-ups"}, {"--zero-distance"}),
      refused({"come-ups", "--profile", "NAME"}, {"--zero-distance"}),
      ok({"come-ups", "--zero-distance", "100", "--start", "1000", "--end", "100"}),
      refused({"lead", "--profile", "rifle1"}, {"--target-speed"}),
      refused({"lead", "--target-speed", "10", "--use-powder-sensitivity", "true"}),
      ok({"lead", "--target-speed", "10", "--powder-temp-curve", "nonsense"},
         {{"powder_temp_curve", Value{std::string("nonsense")}}}),
      refused({"wind-card", "--zero-distance", "100", "--wind-angle", "30", "--wind-angles", "30,60"}),
      refused({"wind-card", "--zero-distance", "100", "--wind-angles", "30,60", "--wind-angle", "30"}),
      ok({"wind-card", "--zero-distance", "100", "--wind-angle", "30"}, {{"wind_angle", Value{30.0}}}),
      ok({"wind-card", "--zero-distance", "100", "--wind-angles", "30,60"}),
      refused({"wind-card", "--profile", "p"}, {"--zero-distance"}),
      refused({"stability", "--length", "1.2"}, {"--twist-rate"}),
      refused({"stability", "--twist-rate", "10", "--profile", "NAME"}, {"--length"}),
      refused({"stability", "-l", "1.2", "-t", "10", "--bc", "0.5"}),
      ok({"stability", "-m", "175", "-d", "0.308", "-l", "1.24", "-t", "10", "-v", "2600", "-o", "json"},
         {{"mass", Value{175.0}}, {"diameter", Value{0.308}}, {"length", Value{1.24}}, {"twist_rate", Value{10.0}},
          {"velocity", Value{2600.0}}, {"output", Value{Choice{0}}}}),
      ok({"solve-json"}),
      refused({"solve-json", "extra"}),
      refused({"mcp", "--verbose"}),
      refused({"profile", "-u", "metric"}),
      refused(with(kSave, {"--twist-right"})),
      refused(with(kSave, {"--twist-right", "no"})),
      ok_at({"profile", "save"}, with(kSave, {"--twist-right", "false"}), {{"twist_right", Value{false}}}),
      refused({"profile", "save", "--velocity", "2800", "--bc", "0.5", "--mass", "175", "--diameter", "0.308"},
              {"<NAME>"}),
      ok_at({"profile", "import"}, {"profile", "import", "file.a7p"},
            {{"file", Value{std::string("file.a7p")}}, {"name", std::nullopt}, {"dry_run", Value{false}},
             {"strict", Value{false}}}),
      ok_at({"profile", "import"}, {"profile", "import", "file.a7p", "--dry-run", "--strict"},
            {{"dry_run", Value{true}}, {"strict", Value{true}}}),
      refused({"profile", "import", ""}),
      refused({"profile", "import"}, {"<FILE>"}),
      refused({"profile", "show", "a", "b"}),
      refused({"profile", "delete"}, {"<NAME>"}),
      refused({"profile", "list", "x"}),
  };
  for (const Line& line : lines) check(line);
}

// Each expectation with a value is a default filled in without the option being typed; each
// std::nullopt marks an option left without one, such as trajectory's velocity or latitude.
// Defaults differ per subcommand: --output is Choice{0} for monte-carlo but Choice{2} for
// trajectory, and range-table's wind is 10 at 90 where trajectory's is 0 at 0.
TEST(GrammarParse, DefaultsFillEveryUntypedOption) {
  // api_url and bc_table_url are compared with kDefaultApiUrl and kDefaultBcTableUrl, so changing
  // those constants keeps this test in step. twist_right has no default under profile save, while
  // trajectory fills it with true.
  const std::vector<Line> lines = {
      ok({"trajectory"},
         {{"velocity_adjustment", Value{0.0}}, {"angle", Value{0.0}}, {"bc_adjustment", Value{1.0}},
          {"drag_model", Value{Choice{0}}}, {"max_range", Value{1000.0}}, {"time_step", Value{0.001}},
          {"wind_speed", Value{0.0}}, {"wind_direction", Value{0.0}}, {"wind_vertical", Value{0.0}},
          {"humidity", Value{50.0}}, {"altitude", Value{0.0}}, {"output", Value{Choice{2}}}, {"full", Value{false}},
          {"wind_segment", std::nullopt}, {"velocity", std::nullopt}, {"temperature", std::nullopt},
          {"cant", Value{0.0}}, {"sample_interval", Value{10.0}}, {"shooting_angle", Value{0.0}},
          {"twist_right", Value{true}}, {"latitude", std::nullopt}, {"target_speed", Value{0.0}},
          {"api_timeout", Value{std::uint64_t{10}}}, {"wind_shear_model", Value{Choice{2}}},
          {"weather_zone_interpolation", Value{std::string("linear")}}, {"font_scale", Value{1.0f}},
          {"adjustment_unit", Value{Choice{0}}}, {"api_url", Value{std::string(kDefaultApiUrl)}},
          {"bc_table_url", Value{std::string(kDefaultBcTableUrl)}}, {"online", Value{false}}}),
      ok(kMc, {{"angle", Value{0.0}}, {"num_sims", Value{std::uint64_t{1000}}}, {"velocity_std", Value{1.0}},
               {"angle_std", Value{0.1}}, {"bc_std", Value{0.01}}, {"wind_std", Value{1.0}},
               {"wind_direction_std", Value{0.0}}, {"wind_vertical", Value{0.0}}, {"cant", Value{0.0}},
               {"wez", Value{false}}, {"wez_start", Value{200.0}}, {"wez_end", Value{1000.0}},
               {"wez_step", Value{100.0}}, {"wind_call_error", Value{0.0}}, {"output", Value{Choice{0}}},
               {"target_distance", std::nullopt}}),
      ok(kZero, {{"target_height", Value{0.0}}, {"humidity", Value{50.0}}, {"altitude", Value{0.0}},
                 {"output", Value{Choice{2}}}, {"sight_height", std::nullopt}, {"drag_table", std::nullopt}}),
      ok({"estimate-bc", "-v", "2700", "-m", "168", "-d", "0.308"},
         {{"drag_model", Value{std::string("both")}}, {"humidity", Value{50.0}}, {"output", Value{Choice{2}}},
          {"data", std::nullopt}}),
      ok({"generate-bc-segments", "-b", "0.5", "-m", "175", "-d", "0.308"},
         {{"model", Value{std::string()}}, {"drag_model", Value{std::string("G1")}}, {"output", Value{Choice{2}}}}),
      ok(kTv, {{"drop_unit", Value{Choice{0}}}, {"drag_model", Value{Choice{0}}}, {"zero_distance", Value{100.0}},
               {"units", Value{Choice{1}}}, {"api_timeout", Value{std::uint64_t{10}}}, {"offline", Value{false}},
               {"observed", std::nullopt}}),
      ok({"mpbr"}, {{"drag_model", Value{Choice{0}}}, {"vital_zone", Value{8.0}}, {"humidity", Value{50.0}},
                    {"altitude", Value{0.0}}, {"output", Value{Choice{2}}}, {"velocity", std::nullopt}}),
      ok({"come-ups", "--zero-distance", "100"},
         {{"start", Value{100.0}}, {"end", Value{1200.0}}, {"step", Value{50.0}}, {"adjustment_unit", Value{Choice{0}}},
          {"wind_speed", Value{0.0}}, {"wind_direction", Value{0.0}}, {"zero_distance", Value{100.0}}}),
      ok({"lead", "--target-speed", "10"},
         {{"target_angle", Value{90.0}}, {"start", Value{100.0}}, {"end", Value{600.0}}, {"step", Value{100.0}},
          {"use_powder_sensitivity", Value{false}}, {"target_length", std::nullopt}}),
      ok({"wind-card", "--zero-distance", "100"},
         {{"wind_speeds", Value{std::string("5,10,15,20")}}, {"end", Value{1000.0}}, {"humidity", Value{50.0}},
          {"wind_angle", std::nullopt}, {"wind_angles", std::nullopt}}),
      ok({"stability", "--length", "1.2", "--twist-rate", "10"},
         {{"altitude", Value{0.0}}, {"output", Value{Choice{2}}}, {"mass", std::nullopt}}),
      ok({"range-table", "--zero-distance", "100"},
         {{"wind_speed", Value{10.0}}, {"wind_direction", Value{90.0}}, {"end", Value{1200.0}}}),
      ok_at({"profile", "save"}, kSave,
            {{"name", Value{std::string("rifle")}}, {"drag_model", Value{Choice{0}}}, {"humidity", Value{50.0}},
             {"altitude", Value{0.0}}, {"twist_right", std::nullopt}, {"use_bc_segments", std::nullopt}}),
  };
  for (const Line& line : lines) check(line);
}

}  // namespace
}  // namespace orvane::cli
