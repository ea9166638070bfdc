/*
 * Tests `parse` against the shared test grammar, plus the colour and environment helpers used when
 * rendering. `run` parses with colour off against one root built once. `leaf` walks down to the
 * deepest chosen sub-command, and `one` pulls a single typed value, failing the test when it is
 * absent. The largest test is a table of command lines that end the run. For each it checks the
 * exit kind, a fragment of the text, the output stream and the status. The others check typed
 * values, defaults, aliases, the shared global option, taking values out of the result and colour
 * choice.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

#include "test_grammar.h"

namespace orvane::args {
namespace {

using testing::test_grammar;

// The root is built on the first call and reused by every later call in the file.
base::Result<Matches, Exit> run(const std::vector<std::string>& words) {
  static const Command root = test_grammar();
  return parse(root, words, {ColorChoice::Never});
}

// The level reached by the chosen sub-commands.
const Matches& leaf(const Matches& m) {
  // Follows `subcommand()` until it returns null. For "profile save ..." this ends at the `save`
  // level.
  const Matches* level = &m;
  while (level->subcommand() != nullptr) level = level->subcommand();
  return *level;
}

// Records a failure when the lookup fails or finds no value, then returns `T{}` so the calling
// test can go on checking.
template <class T>
T one(const Matches& m, std::string_view id) {
  auto v = m.get_one<T>(id);
  EXPECT_TRUE(v.ok()) << id;
  EXPECT_TRUE(v.ok() && v->has_value()) << id;
  return v.ok() && v->has_value() ? **v : T{};
}

// Joins words with single spaces, only to label failure messages.
std::string join(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

// Command lines that do not parse: what is printed, where, with which status.
TEST(Parse, OutcomesThatEndTheRun) {
  struct Case {
    std::vector<std::string> words;
    ExitKind kind;
    std::string expected;  // a part of the text
  };
  // Each case gives a command line, the kind of exit expected and a fragment of its text. Groups
  // cover help and version, missing sub-commands, unknown names with suggestions, values starting
  // with a hyphen, repeated once-only arguments, value parsers, invalid UTF-8, required arguments
  // and conflicts.
  const Case cases[] = {
      // Help, version, and help instead of an error when nothing is given.
      {{}, ExitKind::HelpOnError, "Usage: tool [OPTIONS] <COMMAND>"},
      {{"--help"}, ExitKind::Help, "Commands:\n  serve"},
      {{"-h"}, ExitKind::Help, "A test tool\n\nUsage:"},
      {{"help"}, ExitKind::Help, "  help      Print this message or the help of the given subcommand(s)"},
      {{"help", "profile", "save"}, ExitKind::Help, "Usage: tool profile save [OPTIONS] --mass <MASS> <NAME>"},
      {{"profile", "help", "import"}, ExitKind::Help, "Import a profile"},
      {{"shoot", "--help", "--speed", "abc"}, ExitKind::Help, "Fire one shot"},
      {{"-V"}, ExitKind::Version, "tool 1.2.3\n"},
      {{"--version"}, ExitKind::Version, "tool 1.2.3\n"},
      {{"profile"}, ExitKind::HelpOnError, "Commands:\n  save    Save a profile"},
      {{"-u", "metric", "profile"}, ExitKind::HelpOnError, "Usage: tool profile"},
      // A required sub-command.
      {{"-u", "metric"}, ExitKind::Error,
       "error: 'tool' requires a subcommand but one was not provided\n"
       "  [subcommands: serve, shoot, measure, profile, complete, help]"},
      {{"profile", "-u", "metric"}, ExitKind::Error, "'tool profile' requires a subcommand"},
      // Unknown names, with near names suggested.
      {{"shooot"}, ExitKind::Error, "error: unrecognized subcommand 'shooot'\n\n  tip: a similar subcommand exists: 'shoot'"},
      {{"Shoot"}, ExitKind::Error, "unrecognized subcommand 'Shoot'"},
      {{"shoot", "--spede", "1"}, ExitKind::Error,
       "error: unexpected argument '--spede' found\n\n  tip: a similar argument exists: '--speed'"},
      {{"help", "nothing"}, ExitKind::Error, "unrecognized subcommand 'nothing'"},
      // The implicit help command has a help of its own, at every level.
      {{"help", "help"}, ExitKind::Help,
       "Print this message or the help of the given subcommand(s)\n\nUsage: tool help [COMMAND]...\n\n"
       "Arguments:\n  [COMMAND]...  Print help for the subcommand(s)\n"},
      {{"profile", "help", "help"}, ExitKind::Help, "Usage: tool profile help [COMMAND]...\n"},
      {{"help", "profile", "help"}, ExitKind::Help, "Usage: tool profile help [COMMAND]...\n"},
      {{"help", "help", "shoot"}, ExitKind::Error, "unrecognized subcommand 'shoot'"},
      {{"serve", "extra"}, ExitKind::Error, "unexpected argument 'extra' found"},
      {{"serve", "--", "extra"}, ExitKind::Error, "unexpected argument 'extra' found"},
      {{"shoot", "-V"}, ExitKind::Error, "unexpected argument '-V' found"},
      {{"measure", "-u", "metric", "--range", "1"}, ExitKind::Error, "unexpected argument '-u' found"},
      {{"complete", "zsh", "fish"}, ExitKind::Error, "unexpected argument 'fish' found"},
      // Values that begin with a hyphen.
      {{"shoot", "--angle", "-1"}, ExitKind::Error,
       "error: unexpected argument '-1' found\n\n  tip: to pass '-1' as a value, use '--angle=-1'"},
      {{"shoot", "--angle", "--full"}, ExitKind::Error, "a value is required for '--angle <ANGLE>' but none was supplied"},
      {{"shoot", "--angle"}, ExitKind::Error, "a value is required for '--angle <ANGLE>' but none was supplied"},
      {{"shoot", "-o"}, ExitKind::Error, "a value is required for '--format <FORMAT>' but none was supplied\n"
                                         "  [possible values: json, csv, table]"},
      {{"shoot", "-n", "-5"}, ExitKind::Error, "unexpected argument '-5' found"},
      // Once-only arguments.
      {{"shoot", "--speed", "1", "--speed", "2"}, ExitKind::Error,
       "error: the argument '--speed <SPEED>' cannot be used multiple times"},
      {{"shoot", "--full", "--full"}, ExitKind::Error, "the argument '--full' cannot be used multiple times"},
      {{"shoot", "--cant", "1", "--cant-angle", "2"}, ExitKind::Error, "'--cant <DEGREES>' cannot be used multiple times"},
      {{"-u", "metric", "-u", "metric", "serve"}, ExitKind::Error, "'--units <UNITS>' cannot be used multiple times"},
      {{"shoot", "--full=yes"}, ExitKind::Error, "unexpected value 'yes' for '--full' found; no more were expected"},
      // Value parsers.
      {{"shoot", "--speed", "6000.5"}, ExitKind::Error,
       "error: invalid value '6000.5 is not in range 0.000000..=6000.000000' for 'speed'\n\n"
       "For more information, try '--help'.\n"},
      {{"shoot", "--speed", "abc"}, ExitKind::Error, "invalid value ''abc' is not a valid number' for 'speed'"},
      {{"shoot", "--wind", "-100.5"}, ExitKind::Error, "invalid value '-100.5 is not in range -100.000000..=100.000000'"},
      {{"shoot", "-o", "JSON"}, ExitKind::Error,
       "error: invalid value 'JSON' for '--format <FORMAT>'\n  [possible values: json, csv, table]\n\n"
       "  tip: a similar value exists: 'json'\n"},
      {{"shoot", "--model", "linear"}, ExitKind::Error, "[possible values: none, power_law]\n"},
      {{"shoot", "--plot", "json"}, ExitKind::Error, "invalid value 'json' for '--plot [<PLOT>]'"},
      {{"shoot", "--twist", "no"}, ExitKind::Error, "[possible values: true, false]"},
      {{"shoot", "-n", "1.5"}, ExitKind::Error, "invalid value '1.5' for '--count <COUNT>': invalid digit found in string"},
      {{"shoot", "-n", "18446744073709551616"}, ExitKind::Error, "number too large to fit in target type"},
      {{"shoot", "--scale", "big"}, ExitKind::Error, "invalid value 'big' for '--scale <SCALE>': invalid float literal"},
      {{"shoot", "--angle= 1"}, ExitKind::Error, "invalid value ' 1' for '--angle <ANGLE>'"},
      {{"shoot", "--deck="}, ExitKind::Error, "invalid value '' for '--deck <FILE>'"},
      {{"profile", "import", ""}, ExitKind::Error, "invalid value '' for '<FILE>'"},
      {{"shoot", "--segment", "\xff"}, ExitKind::Error, "invalid UTF-8 was detected"},
      {{"complete", "Bash"}, ExitKind::Error, "[possible values: bash, elvish, fish, powershell, zsh]"},
      // A closed word set reports invalid UTF-8 like any unknown word: shown
      // with U+FFFD for each ill-formed sequence, the names listed.
      {{"shoot", "-o", "js\xffon"}, ExitKind::Error,
       "error: invalid value 'js\xEF\xBF\xBDon' for '--format <FORMAT>'\n  [possible values: json, csv, table]\n"},
      {{"complete", "\xC0\xAF"}, ExitKind::Error,
       "invalid value '\xEF\xBF\xBD\xEF\xBF\xBD' for '<SHELL>'\n  [possible values: bash, elvish, fish, powershell, zsh]"},
      {{"shoot", "--twist", "tr\xF0\x9F\x98ue"}, ExitKind::Error,
       "invalid value 'tr\xEF\xBF\xBDue' for '--twist [<TWIST>]'\n  [possible values: true, false]"},
      {{"-u", "metr\xC3ic", "serve"}, ExitKind::Error, "tip: a similar value exists: 'metric'"},
      // Required arguments, requirements, conflicts.
      {{"complete"}, ExitKind::Error,
       "error: the following required arguments were not provided:\n  <SHELL>\n\nUsage: tool complete [OPTIONS] <SHELL>\n"},
      {{"profile", "save"}, ExitKind::Error, "were not provided:\n  <NAME>\n  --mass <MASS>\n"},
      {{"shoot", "--start", "300"}, ExitKind::Error, "the following required arguments were not provided:\n  --sweep\n"},
      {{"shoot", "--one", "1", "--many", "2"}, ExitKind::Error,
       "error: the argument '--one <ONE>' cannot be used with '--many <MANY>'"},
      {{"shoot", "--many", "2", "--one", "1"}, ExitKind::Error, "cannot be used with"},
  };
  // Every case must fail to parse, including pure help and version requests, since these end the
  // run as well.
  for (const Case& c : cases) {
    auto r = run(c.words);
    ASSERT_FALSE(r.ok()) << join(c.words);
    const Exit& e = r.error();
    EXPECT_EQ(e.kind, c.kind) << join(c.words);
    EXPECT_NE(e.text.find(c.expected), std::string::npos) << join(c.words) << "\n" << e.text;
    // Help and version go to stdout with status 0. `HelpOnError` and `Error` go to stderr with
    // status 2, so a missing sub-command that shows help still fails.
    const bool to_stdout = c.kind == ExitKind::Help || c.kind == ExitKind::Version;
    EXPECT_EQ(e.to_stderr, !to_stdout) << join(c.words);
    EXPECT_EQ(e.status, to_stdout ? 0 : 2) << join(c.words);
    // Every error, whatever its cause, begins with `error: ` and ends with the same hint to try
    // `--help`, after a blank line.
    if (c.kind == ExitKind::Error) {
      EXPECT_TRUE(e.text.starts_with("error: ")) << e.text;
      EXPECT_TRUE(e.text.ends_with("\n\nFor more information, try '--help'.\n")) << e.text;
    }
  }
}

// After `--` the word "shoot" is a positional, so the error names it, and no tip offers the
// identical word back.
TEST(Parse, TheTypedWordIsNeverSuggested) {
  // After "--" a command name is no command, and suggesting it back helps
  // nobody.
  auto r = run({"--", "shoot"});
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text.find("tip:"), std::string::npos) << r.error().text;
  EXPECT_NE(r.error().text.find("unrecognized subcommand 'shoot'"), std::string::npos) << r.error().text;
}

TEST(Parse, UnknownOptionErrorIsComplete) {
  auto r = run({"shoot", "--spede", "1"});
  ASSERT_FALSE(r.ok());
  // The whole text, in order: the error, the tip, the usage of the level reached and the final
  // hint, separated by blank lines.
  EXPECT_EQ(r.error().text,
            "error: unexpected argument '--spede' found\n\n"
            "  tip: a similar argument exists: '--speed'\n\n"
            "Usage: tool shoot [OPTIONS]\n\n"
            "For more information, try '--help'.\n");
}

TEST(Parse, DefaultsAndTypedValues) {
  // Covers an exponent (2.8e3), a value joined with `=` holding a minus, a negative value given as
  // its own word to `--wind` (unlike `--angle -1` in the failure table), a plus sign on an
  // unsigned count and a float.
  auto r = run({"shoot", "--speed", "2.8e3", "--angle=-1.5", "--wind", "-3", "-n", "+5", "--scale", "1.1"});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const Matches& shoot = leaf(*r);
  EXPECT_EQ(r->subcommand_name(), "shoot");
  EXPECT_EQ(one<double>(shoot, "speed"), 2800.0);
  EXPECT_EQ(one<double>(shoot, "angle"), -1.5);
  EXPECT_EQ(one<double>(shoot, "wind"), -3.0);
  EXPECT_EQ(one<std::uint64_t>(shoot, "count"), 5u);
  EXPECT_EQ(one<float>(shoot, "scale"), 1.1f);
  EXPECT_EQ(shoot.value_source("speed"), ValueSource::CommandLine);
  // `raw` keeps the text as typed, not the parsed number.
  EXPECT_EQ(shoot.find("speed")->raw, std::vector<std::string>{"2.8e3"});

  // Defaults are texts parsed by the argument's own parser.
  EXPECT_EQ(one<double>(shoot, "cant"), 0.0);
  // A default is held as text and parsed by the option's own parser, so its raw text is "0" while
  // its source is `Default` and it counts as not present.
  EXPECT_EQ(shoot.find("cant")->raw, std::vector<std::string>{"0"});
  EXPECT_EQ(shoot.value_source("cant"), ValueSource::Default);
  EXPECT_FALSE(shoot.is_present("cant"));
  // `format` defaults to index 2 of json, csv, table, which is table.
  EXPECT_EQ(one<Choice>(shoot, "format"), Choice{2});
  EXPECT_EQ(one<bool>(shoot, "twist"), true);
  EXPECT_EQ(one<bool>(shoot, "full"), false);
  EXPECT_EQ(shoot.value_source("full"), ValueSource::Default);

  // Options without a default stay absent; repeatable ones give no values.
  EXPECT_FALSE(shoot.contains("plot"));
  EXPECT_FALSE(shoot.contains("deck"));
  EXPECT_FALSE(shoot.contains("segment"));
  EXPECT_FALSE(shoot.get_one<double>("one")->has_value());
  EXPECT_TRUE(shoot.get_many<std::string>("segment")->empty());
}

TEST(Parse, TypedValueEqualToTheDefaultKeepsItsSource) {
  // The typed 0.0 equals the default 0 but still reports `CommandLine` and one occurrence; the
  // source follows where the value came from, not what it is.
  auto r = run({"shoot", "--angle", "0.0"});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(leaf(*r).value_source("angle"), ValueSource::CommandLine);
  EXPECT_EQ(leaf(*r).occurrences("angle"), 1u);
}

TEST(Parse, OptionalValues) {
  struct Case {
    std::vector<std::string> words;
    std::optional<std::size_t> plot;  // Choice index
    bool twist;
  };
  // `--plot` without a value takes index 0 (dots), and a following option word is not taken as its
  // value. `--twist` alone, or followed by an option, stays true, and only an explicit false turns
  // it off.
  const Case cases[] = {
      {{"shoot"}, std::nullopt, true},
      {{"shoot", "--plot"}, 0, true},
      {{"shoot", "--plot", "-o", "json"}, 0, true},
      {{"shoot", "--plot", "stars"}, 1, true},
      {{"shoot", "--plot=stars"}, 1, true},
      {{"shoot", "--twist"}, std::nullopt, true},
      {{"shoot", "--twist", "--full"}, std::nullopt, true},
      {{"shoot", "--twist", "false"}, std::nullopt, false},
      {{"shoot", "--twist=false"}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto r = run(c.words);
    ASSERT_TRUE(r.ok()) << join(c.words) << r.error().text;
    const Matches& shoot = leaf(*r);
    auto plot = shoot.get_one<Choice>("plot");
    ASSERT_TRUE(plot.ok());
    EXPECT_EQ(plot->has_value(), c.plot.has_value()) << join(c.words);
    // The index is compared only when both the case and the parse have a value; the `has_value`
    // check above already covers the other combinations.
    if (c.plot && plot->has_value()) {
      EXPECT_EQ((*plot)->index, *c.plot) << join(c.words);
    }
    EXPECT_EQ(one<bool>(shoot, "twist"), c.twist) << join(c.words);
  }
}

TEST(Parse, RepeatedOptionsKeepTheirOrderAndPositions) {
  // Occurrences are kept in the order typed, from separate words, from `=`, and "-" taken as a
  // value.
  auto r = run({"shoot", "--segment", "10:90", "--full", "--segment=5:270", "--segment", "-"});
  ASSERT_TRUE(r.ok());
  const Matches& shoot = leaf(*r);
  EXPECT_EQ(*shoot.get_many<std::string>("segment"), (std::vector<std::string>{"10:90", "5:270", "-"}));
  // `indices` holds the position of each option word in the given words, where "shoot" is 0:
  // `--segment` at 1, `--segment=5:270` at 4, `--segment` at 5.
  EXPECT_EQ(shoot.find("segment")->indices, (std::vector<std::size_t>{1, 4, 5}));
  EXPECT_EQ(shoot.occurrences("segment"), 3u);
}

TEST(Parse, AliasesAndEnumerationAliases) {
  // `--cant-angle` is a hidden alias of `--cant` and `--spr` a visible one of `--spread`.
  // "exponential" is a hidden alias of the value power_law, which is index 1 of none, power_law,
  // while `raw` still keeps the word typed.
  auto r = run({"shoot", "--cant-angle", "3", "--spr", "2", "--model", "exponential"});
  ASSERT_TRUE(r.ok()) << r.error().text;
  const Matches& shoot = leaf(*r);
  EXPECT_EQ(one<double>(shoot, "cant"), 3.0);
  EXPECT_EQ(one<double>(shoot, "spread"), 2.0);
  EXPECT_EQ(one<Choice>(shoot, "model"), Choice{1});
  EXPECT_EQ(shoot.find("model")->raw, std::vector<std::string>{"exponential"});
}

TEST(Parse, ShortOptionForms) {
  // The value given as the next word, attached directly, or after `=` must all give 12.
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"shoot", "-s", "12"}, {"shoot", "-s12"}, {"shoot", "-s=12"}}) {
    auto r = run(words);
    ASSERT_TRUE(r.ok()) << join(words);
    EXPECT_EQ(one<double>(leaf(*r), "speed"), 12.0) << join(words);
  }
}

// The global option: one value per id at every level that accepts it; typed
// wins over default, the deepest typed value wins; a command with an own
// argument of that id shadows the global one there (no short form) but
// shares the value.
TEST(Parse, GlobalOptionSharesOneValue) {
  struct Case {
    std::vector<std::string> words;
    std::size_t units;  // 0 metric, 1 imperial
    bool typed;
  };
  // Cases cover no `-u` (imperial by default, not present), `-u` before or after `serve`, and the
  // deepest typed value winning. They also cover `measure`, whose own `--units` shadows the global
  // option and takes no `-u`.
  const Case cases[] = {
      {{"serve"}, 1, false},
      {{"-u", "metric", "serve"}, 0, true},
      {{"serve", "-u", "metric"}, 0, true},
      {{"-u", "metric", "serve", "--units", "imperial"}, 1, true},
      {{"-u", "imperial", "profile", "save", "n", "-m", "5", "-u", "metric"}, 0, true},
      {{"measure", "--range", "1"}, 1, false},
      {{"-u", "metric", "measure", "--range", "1"}, 0, true},
      {{"measure", "--units", "metric", "--range", "1"}, 0, true},
      {{"-u", "imperial", "measure", "--units", "metric", "--range", "1"}, 0, true},
      {{"-u", "metric", "measure", "--units", "imperial", "--range", "1"}, 1, true},
  };
  for (const Case& c : cases) {
    auto r = run(c.words);
    ASSERT_TRUE(r.ok()) << join(c.words) << r.error().text;
    // Every level from the root down to the leaf must report the same value and the same presence.
    for (const Matches* level = &*r; level != nullptr; level = level->subcommand()) {
      EXPECT_EQ(one<Choice>(*level, "units").index, c.units) << join(c.words);
      EXPECT_EQ(level->is_present("units"), c.typed) << join(c.words);
    }
  }
}

TEST(Parse, PositionalsAndDoubleDash) {
  // The `--` ends option parsing, so "-odd name" is taken as the name even though it starts with a
  // hyphen.
  auto r = run({"profile", "save", "-m", "5", "--", "-odd name"});
  ASSERT_TRUE(r.ok()) << r.error().text;
  EXPECT_EQ(r->subcommand()->subcommand_name(), "save");
  EXPECT_EQ(one<std::string>(leaf(*r), "name"), "-odd name");
  // `--tilt` takes a negative number as its next word without `=`.
  auto tilt = run({"profile", "save", "x", "-m", "5", "--tilt", "-2"});
  ASSERT_TRUE(tilt.ok()) << tilt.error().text;
  EXPECT_EQ(one<double>(leaf(*tilt), "tilt"), -2.0);
  auto shell = run({"complete", "powershell"});
  ASSERT_TRUE(shell.ok());
  // Index 3 in bash, elvish, fish, powershell, zsh is powershell.
  EXPECT_EQ(one<Choice>(leaf(*shell), "shell"), Choice{3});
}

TEST(Parse, RequiresIsRaisedOnlyByTypedValues) {
  // `--start` has a default, but only a typed `--start` requires `--sweep`, so these parse while
  // "--start 300" alone fails in the failure table.
  EXPECT_TRUE(run({"shoot"}).ok());  // --start has a default, --sweep is absent
  EXPECT_TRUE(run({"shoot", "--sweep"}).ok());
  EXPECT_TRUE(run({"shoot", "--start", "300", "--sweep"}).ok());
}

TEST(Parse, TypeMismatchIsAnError) {
  auto r = run({"shoot", "--speed", "1"});
  ASSERT_TRUE(r.ok());
  // `speed` holds a double, so asking for a string or for many bools fails instead of converting.
  // The error text names the id.
  auto wrong = leaf(*r).get_one<std::string>("speed");
  ASSERT_FALSE(wrong.ok());
  EXPECT_NE(wrong.error().find("speed"), std::string::npos);
  EXPECT_FALSE(leaf(*r).get_many<bool>("speed").ok());
}

TEST(Parse, TakeMovesValuesOut) {
  auto r = run({"-u", "metric", "shoot", "--speed", "1"});
  ASSERT_TRUE(r.ok());
  Matches m = std::move(*r);
  // `take` removes the value, so `contains` is false afterwards.
  auto units = m.take("units");
  ASSERT_TRUE(units.has_value());
  EXPECT_FALSE(m.contains("units"));
  // `take_subcommand` returns the name and the sub-command's matches, and leaves the parent with
  // no sub-command.
  auto sub = m.take_subcommand();
  ASSERT_TRUE(sub.has_value());
  EXPECT_EQ(sub->first, "shoot");
  EXPECT_EQ(m.subcommand(), nullptr);
  EXPECT_TRUE(sub->second.is_present("speed"));
}

TEST(Parse, ArgvSkipsTheProgramPath) {
  const Command root = test_grammar();
  const char* argv[] = {"/some/where/else", "serve"};
  // The count-and-array overload drops `argv[0]`, so whatever path the program was run from is
  // never parsed as a word.
  auto r = parse(root, 2, argv, {ColorChoice::Never});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->subcommand_name(), "serve");
}

TEST(Parse, ColourOnlyWhenAsked) {
  const Command root = test_grammar();
  auto plain = parse(root, {"nope"}, {ColorChoice::Never});
  auto coloured = parse(root, {"nope"}, {ColorChoice::Always});
  ASSERT_FALSE(plain.ok());
  ASSERT_FALSE(coloured.ok());
  EXPECT_EQ(plain.error().text.find('\x1b'), std::string::npos);
  // With `Always`, the `error:` label is wrapped in bold, red and a reset.
  EXPECT_NE(coloured.error().text.find("\x1b[1m\x1b[31merror:\x1b[0m"), std::string::npos);
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(use_color(ColorChoice::Auto, true));
  EXPECT_FALSE(use_color(ColorChoice::Auto, false));
  ::unsetenv("NO_COLOR");
}

TEST(Parse, EnvironmentThatAsksForPlainOutput) {
  struct Case {
    const char* no_color;  // nullptr: unset
    const char* term;
    bool plain;
  };
  // A non-empty `NO_COLOR` asks for plain output, and an empty one does not. Only `TERM` equal to
  // "dumb" does, so "dumber" does not, and an unset `TERM` does not either.
  const Case cases[] = {
      {nullptr, "xterm-256color", false}, {nullptr, nullptr, false}, {"", "xterm", false},
      {"1", "xterm", true},               {nullptr, "dumb", true},   {nullptr, "dumber", false},
  };
  // The current values are saved first, so the tests restore them at the end, including leaving a
  // variable unset if it was unset.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> no_color = saved("NO_COLOR"), term = saved("TERM");
  const auto set = [](const char* name, const char* value) {
    // A null value unsets the variable instead of setting it to an empty string, which the cases
    // treat differently.
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  };
  for (const Case& c : cases) {
    set("NO_COLOR", c.no_color);
    set("TERM", c.term);
    EXPECT_EQ(plain_output_requested(), c.plain) << (c.no_color ? c.no_color : "-") << " " << (c.term ? c.term : "-");
    // Whenever plain output is requested, `Auto` must give no colour, even with true passed for
    // the second argument.
    if (c.plain) {
      EXPECT_FALSE(use_color(ColorChoice::Auto, true));
    }
  }
  set("NO_COLOR", no_color ? no_color->c_str() : nullptr);
  set("TERM", term ? term->c_str() : nullptr);
}

TEST(Parse, ErrorExitRendersLikeTheParser) {
  const Command root = test_grammar();
  // `error_exit` builds the same shape as a parse error: the message, the usage of the root, since
  // the path is empty, and the final hint. It goes to stderr with status 2.
  Exit e = error_exit(root, "a subcommand is required but one was not provided", {}, {ColorChoice::Never});
  EXPECT_EQ(e.text,
            "error: a subcommand is required but one was not provided\n\n"
            "Usage: tool [OPTIONS] <COMMAND>\n\n"
            "For more information, try '--help'.\n");
  EXPECT_TRUE(e.to_stderr);
  EXPECT_EQ(e.status, 2);
}

}  // namespace
}  // namespace orvane::args
