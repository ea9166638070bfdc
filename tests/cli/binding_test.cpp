/*
 * Feeds command lines through the real root grammar, args::parse and cli_from_matches, then checks
 * the commands::Cli record and its per-command variant. bind_line and bind_as run the
 * parse-then-bind steps. On failure they record the error and return a placeholder, so the test
 * fails with a message instead of crashing. Later tests build args::Matches by hand to reach the
 * binder's error paths, and the last test checks how ProgramError prints.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "args/command.h"
#include "args/matches.h"
#include "args/parse.h"
#include "cli/binding.h"
#include "cli/grammar.h"
#include "cli/program.h"
#include "commands/command_handlers.h"

namespace orvane::cli {
namespace {

// Parses with the real grammar and binds; fails the test on a parse error.
commands::Cli bind_line(const std::vector<std::string>& words) {
  const args::Command root = build_root_command();
  auto parsed = args::parse(root, words, {.color = args::ColorChoice::Never});
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().text);
  // The test is already marked failed here; an Imperial SolveJson placeholder lets callers keep
  // going with some value.
  if (!parsed.ok()) return commands::Cli{base::UnitSystem::Imperial, commands::SolveJson{}};
  auto cli = cli_from_matches(*parsed);
  EXPECT_TRUE(cli.ok()) << (cli.ok() ? "" : cli.error().message);
  if (!cli.ok()) return commands::Cli{base::UnitSystem::Imperial, commands::SolveJson{}};
  return std::move(*cli);
}

template <class Record>
Record bind_as(const std::vector<std::string>& words) {
  commands::Cli cli = bind_line(words);
  // get_if yields null when the line bound to a different command. The test then fails and a
  // default-constructed Record is returned in its place, so Record must be default constructible.
  const Record* record = std::get_if<Record>(&cli.subcommand);
  EXPECT_NE(record, nullptr) << "bound to another command";
  return record != nullptr ? *record : Record{};
}

// Options not typed take their defaults, such as 50 for humidity and 0 for altitude, while
// optional fields such as temperature stay empty. typed records only the ids given on the line, so
// it holds velocity but not humidity.
TEST(Binding, DefaultsFillFieldsAndOptionalsStayAbsent) {
  commands::Zero zero = bind_as<commands::Zero>(
      {"zero", "-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308", "--target-distance", "300"});
  EXPECT_EQ(zero.velocity, 2700);
  EXPECT_EQ(zero.target_distance, 300);
  EXPECT_EQ(zero.humidity, 50);
  EXPECT_EQ(zero.altitude, 0);
  EXPECT_FALSE(zero.temperature.has_value());
  EXPECT_FALSE(zero.drag_table.has_value());
  EXPECT_EQ(zero.output, base::OutputFormat::Table);
  EXPECT_TRUE(zero.typed.contains("velocity"));
  EXPECT_FALSE(zero.typed.contains("humidity"));
}

TEST(Binding, TrajectoryDefaultsListsFlagsAndOptionalValues) {
  commands::Trajectory plain = bind_as<commands::Trajectory>({"trajectory"});
  EXPECT_TRUE(plain.wind_segment.empty());
  EXPECT_FALSE(plain.full);
  // twist_right defaults to true, so only an explicit false turns it off.
  EXPECT_TRUE(plain.twist_right);
  EXPECT_FALSE(plain.plot.has_value());
  EXPECT_EQ(plain.time_step, 0.001);
  EXPECT_EQ(plain.max_range, 1000);
  EXPECT_EQ(plain.bc_adjustment, 1);
  EXPECT_EQ(plain.font_scale, 1.0f);
  EXPECT_EQ(plain.api_timeout, 10u);
  EXPECT_EQ(plain.sample_interval, 10);
  EXPECT_EQ(plain.wind_shear_model, base::WindShearModelArg::PowerLaw);
  EXPECT_EQ(plain.weather_zone_interpolation, "linear");
  EXPECT_FALSE(plain.api_url.empty());
  EXPECT_FALSE(plain.bc_table_url.empty());
  EXPECT_TRUE(plain.typed.ids().empty());

  // The line repeats --wind-segment, uses bare flags and a flag with an explicit false, and writes
  // --cant-angle=-2 with an equals sign so that -2 is attached as the value.
  commands::Trajectory typed =
      bind_as<commands::Trajectory>({"trajectory", "--wind-segment", "10:90:300", "--full", "--plot", "--wind-segment",
                                     "5:270:600", "--twist-right", "false", "--humidity", "50", "--cant-angle=-2"});
  EXPECT_EQ(typed.wind_segment, (std::vector<std::string>{"10:90:300", "5:270:600"}));
  EXPECT_TRUE(typed.full);
  // --plot with no value binds to Braille; with "ascii" it binds to Ascii, as checked below.
  EXPECT_EQ(typed.plot, base::PlotStyle::Braille);
  EXPECT_FALSE(typed.twist_right);
  EXPECT_EQ(typed.cant, -2);
  // Typed with its default value: still given.
  EXPECT_EQ(typed.humidity, 50);
  // given is true whenever an option was typed, even if its value equals the default. It takes the
  // field's id, so "cant" is used rather than the option name cant-angle.
  EXPECT_TRUE(typed.given("humidity"));
  EXPECT_TRUE(typed.given("cant"));
  EXPECT_FALSE(typed.given("altitude"));

  EXPECT_EQ(bind_as<commands::Trajectory>({"trajectory", "--plot", "ascii"}).plot, base::PlotStyle::Ascii);
  EXPECT_TRUE(bind_as<commands::Trajectory>({"trajectory", "--twist-right"}).twist_right);
}

// model binds to empty text, not an absent value, and drag_model binds to the text "G1" rather
// than to an enum as ProfileSave's does.
TEST(Binding, GenerateBcSegmentsModelIsEmptyTextNotAbsent) {
  commands::GenerateBCSegments record =
      bind_as<commands::GenerateBCSegments>({"generate-bc-segments", "-b", "0.5", "-m", "175", "-d", "0.308"});
  EXPECT_EQ(record.model, "");
  EXPECT_EQ(record.drag_model, "G1");
}

// Each profile action binds into its own alternative of the action variant. Save takes its name as
// a positional argument and leaves twist_right and temperature absent when they are not typed.
TEST(Binding, ProfileActions) {
  commands::Profile saved =
      bind_as<commands::Profile>({"profile", "save", "rifle", "-v", "2700", "-b", "0.5", "-m", "175", "-d", "0.308",
                                  "--shooting-angle", "-5", "--use-bc-segments", "false"});
  const auto* save = std::get_if<commands::ProfileSave>(&saved.action);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->name, "rifle");
  EXPECT_EQ(save->drag_model, base::DragModelArg::G1);
  EXPECT_EQ(save->humidity, 50);
  // A negative number given as a separate word after --shooting-angle is still bound as the value.
  EXPECT_EQ(save->shooting_angle, -5);
  EXPECT_FALSE(save->twist_right.has_value());
  EXPECT_EQ(save->use_bc_segments, false);
  EXPECT_FALSE(save->temperature.has_value());

  commands::Profile imported = bind_as<commands::Profile>({"profile", "import", "a.a7p", "--strict"});
  const auto* import = std::get_if<commands::ProfileImport>(&imported.action);
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->file, "a.a7p");
  EXPECT_FALSE(import->name.has_value());
  EXPECT_FALSE(import->dry_run);
  EXPECT_TRUE(import->strict);

  EXPECT_TRUE(std::holds_alternative<commands::ProfileList>(bind_as<commands::Profile>({"profile", "list"}).action));
  commands::Profile shown = bind_as<commands::Profile>({"profile", "show", "rifle"});
  ASSERT_TRUE(std::holds_alternative<commands::ProfileShow>(shown.action));
  EXPECT_EQ(std::get<commands::ProfileShow>(shown.action).name, "rifle");
  commands::Profile deleted = bind_as<commands::Profile>({"profile", "delete", "old"});
  ASSERT_TRUE(std::holds_alternative<commands::ProfileDelete>(deleted.action));
  EXPECT_EQ(std::get<commands::ProfileDelete>(deleted.action).name, "old");
}

// --units or -u is accepted both before and after the command name. When both are typed, the later
// one wins, as metric then imperial gives Imperial. The result reaches both Cli::units and the
// command record's own units field.
TEST(Binding, GlobalUnitsBeforeOrAfterTheCommandName) {
  const std::vector<std::string> tv = {"-b", "0.5", "-m", "175", "-d", "0.308", "--measured-drop", "3",
                                       "--range", "500"};
  struct Case {
    std::vector<std::string> before, after;
    base::UnitSystem expected;
  };
  const Case cases[] = {
      {{}, {}, base::UnitSystem::Imperial},
      {{"-u", "metric"}, {}, base::UnitSystem::Metric},
      {{}, {"--units", "metric"}, base::UnitSystem::Metric},
      {{"-u", "imperial"}, {"--units", "metric"}, base::UnitSystem::Metric},
      {{"--units", "metric"}, {"--units", "imperial"}, base::UnitSystem::Imperial},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.before;
    words.push_back("true-velocity");
    words.insert(words.end(), tv.begin(), tv.end());
    words.insert(words.end(), c.after.begin(), c.after.end());
    commands::Cli cli = bind_line(words);
    ASSERT_TRUE(std::holds_alternative<commands::TrueVelocity>(cli.subcommand));
    EXPECT_EQ(cli.units, c.expected) << testing::PrintToString(words);
    EXPECT_EQ(std::get<commands::TrueVelocity>(cli.subcommand).units, c.expected) << testing::PrintToString(words);
  }

  EXPECT_EQ(bind_line({"-u", "metric", "profile", "list"}).units, base::UnitSystem::Metric);
  EXPECT_EQ(bind_line({"profile", "list", "-u", "metric"}).units, base::UnitSystem::Metric);
  EXPECT_EQ(bind_line({"trajectory", "-u", "metric"}).units, base::UnitSystem::Metric);
  EXPECT_EQ(bind_line({"-u", "metric", "trajectory", "-u", "imperial"}).units, base::UnitSystem::Imperial);
  EXPECT_EQ(bind_line({"trajectory"}).units, base::UnitSystem::Imperial);
  // units_typed stays false when -u appears in neither position, even though units holds the
  // Imperial default.
  EXPECT_FALSE(bind_line({"trajectory"}).units_typed);
}

// Binding takes values out of the Matches it is given. After cli_from_matches, units is no longer
// present and subcommand() returns null.
TEST(Binding, EachValueIsTakenOutOnce) {
  const args::Command root = build_root_command();
  auto parsed = args::parse(root, std::vector<std::string>{"-u", "metric", "mcp"});
  ASSERT_TRUE(parsed.ok());
  auto cli = cli_from_matches(*parsed);
  ASSERT_TRUE(cli.ok());
  EXPECT_FALSE(parsed->contains("units"));
  EXPECT_EQ(parsed->subcommand(), nullptr);
}

// Hand-built parse results: the guards against a grammar that declares less
// than the records expect.
TEST(Binding, ErrorsOfAGrammarThatDisagreesWithTheRecords) {
  auto with_units = [] {
    args::Matches root;
    root.entry("units").values.push_back(args::Choice{1});
    return root;
  };

  args::Matches no_command = with_units();
  auto missing = cli_from_matches(no_command);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, BindError::Kind::MissingSubcommand);
  EXPECT_EQ(missing.error().message, "a subcommand is required but one was not provided");

  args::Matches unknown = with_units();
  // The subcommand name is matched exactly, so "Trajectory" with a capital letter is reported as
  // unrecognized.
  unknown.set_subcommand("Trajectory", args::Matches{});
  auto invalid = cli_from_matches(unknown);
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().kind, BindError::Kind::InvalidSubcommand);
  EXPECT_EQ(invalid.error().message, "the subcommand 'Trajectory' wasn't recognized");

  // units is required even when the subcommand's matches are empty.
  args::Matches no_units;
  no_units.set_subcommand("mcp", args::Matches{});
  auto units_missing = cli_from_matches(no_units);
  ASSERT_FALSE(units_missing.ok());
  EXPECT_EQ(units_missing.error().message, "the following required argument was not provided: units");

  args::Matches no_shell = with_units();
  no_shell.set_subcommand("completions", args::Matches{});
  auto required = cli_from_matches(no_shell);
  ASSERT_FALSE(required.ok());
  EXPECT_EQ(required.error().kind, BindError::Kind::MissingRequiredArgument);
  EXPECT_EQ(required.error().message, "the following required argument was not provided: shell");

  // A profile with no action is reported as a missing subcommand, the same kind of error as a root
  // with no command.
  args::Matches profile = with_units();
  profile.set_subcommand("profile", args::Matches{});
  auto no_action = cli_from_matches(profile);
  ASSERT_FALSE(no_action.ok());
  EXPECT_EQ(no_action.error().kind, BindError::Kind::MissingSubcommand);

  args::Matches wrong_type = with_units();
  args::Matches completions;
  // A double stored where shell expects a choice gives TypeMismatch, and the message names the
  // argument in quotes.
  completions.entry("shell").values.push_back(2.5);
  wrong_type.set_subcommand("completions", std::move(completions));
  auto mismatch = cli_from_matches(wrong_type);
  ASSERT_FALSE(mismatch.ok());
  EXPECT_EQ(mismatch.error().kind, BindError::Kind::TypeMismatch);
  EXPECT_NE(mismatch.error().message.find("'shell'"), std::string::npos);
}

// printed() puts "Error: " before the debug-quoted message, while with_debug_form keeps the given
// text unquoted. own_message prints its text as it stands, with no prefix, keeps its newlines and
// adds one at the end.
TEST(ProgramErrorForm, MessageIsQuotedAndEscaped) {
  commands::ProgramError error("bad \"value\"\n");
  EXPECT_EQ(error.text(), "\"bad \\\"value\\\"\\n\"");
  EXPECT_EQ(error.printed(), "Error: \"bad \\\"value\\\"\\n\"\n");
  EXPECT_EQ(commands::ProgramError::with_debug_form("OrvaneError { message: \"x\" }").printed(),
            "Error: OrvaneError { message: \"x\" }\n");
  // A command's own stop is printed as it stands, its lines kept.
  const commands::ProgramError own = commands::ProgramError::own_message("API Error: timed out\nHint: Use --offline");
  EXPECT_TRUE(own.is_own_message());
  EXPECT_FALSE(error.is_own_message());
  EXPECT_EQ(own.printed(), "API Error: timed out\nHint: Use --offline\n");
}

}  // namespace
}  // namespace orvane::cli
