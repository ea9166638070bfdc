/*
 * Checks that sub-commands registered through `subcommand_on_demand` run their builder only when a
 * parse needs them. Each builder appends its command's name to `g_built`, so a test clears that
 * list, parses, and compares which builders ran and in what order. Once built, such a command
 * parses and reports errors like a declared one. Copies of the root share it, and editing it keeps
 * what its builder set.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "args/command.h"
#include "args/parse.h"

namespace orvane::args {
namespace {

// Which sub-commands have been built, in order.
std::vector<std::string> g_built;

// A builder receives the command already named and returns it completed. The name is recorded
// before anything else, so `g_built` tells which builders ran.
Command build_fire(Command named) {
  g_built.push_back(named.name());
  return std::move(named)
      .about("Fire one shot")
      .arg(Arg::option("speed").long_name("speed").parser(ValueParser::f64()).required());
}

Command build_clean(Command named) {
  g_built.push_back(named.name());
  return std::move(named).about("Clean the barrel");
}

Command tool() {
  return Command("tool")
      .version("1.0")
      .subcommand_on_demand("fire", build_fire)
      .subcommand_on_demand("clean", build_clean)
      .subcommand_required();
}

base::Result<Matches, Exit> run(const Command& root, const std::vector<std::string>& words) {
  return parse(root, words, {ColorChoice::Never});
}

TEST(OnDemandSubcommand, ACommandLineBuildsOnlyTheCommandItNames) {
  struct Case {
    std::vector<std::string> words;
    std::vector<std::string> built;
  };
  // Each command line is paired with the builders it must trigger. A version request or a misspelt
  // name needs none, while the root's help needs every about line.
  const Case cases[] = {
      {{"--version"}, {}},
      {{"fire", "--speed", "3"}, {"fire"}},
      {{"clen"}, {}},  // a near name is suggested from the names alone
      {{"clean"}, {"clean"}},
      {{"--help"}, {"fire", "clean"}},  // the command list shows every about line
  };
  for (const Case& c : cases) {
    // Cleared before each root is made, so each case sees only its own builds.
    g_built.clear();
    const Command root = tool();
    (void)run(root, c.words);
    EXPECT_EQ(g_built, c.built) << c.words.front();
  }
}

TEST(OnDemandSubcommand, BuiltOnceAndSeenLikeADeclaredOne) {
  g_built.clear();
  const Command root = tool();
  auto parsed = run(root, {"fire", "--speed", "2.5"});
  ASSERT_TRUE(parsed.ok());
  ASSERT_NE(parsed->subcommand(), nullptr);
  auto speed = parsed->subcommand()->get_one<double>("speed");
  ASSERT_TRUE(speed.ok() && speed->has_value());
  EXPECT_EQ(**speed, 2.5);
  // The error for a missing `--speed` quotes the option as the builder declared it, so the built
  // command is what was parsed against.
  auto missing = run(root, {"fire"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().text.find("--speed <SPEED>"), std::string::npos) << missing.error().text;

  // The copy finds `fire` already built: `g_built` still holds one entry, so the builder did not
  // run again.
  const Command copy = root;
  const Command* fire = copy.find_subcommand("fire");
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->get_about(), "Fire one shot");
  EXPECT_EQ(g_built, std::vector<std::string>{"fire"});  // the copy shares what was built

  // Changing an on-demand command builds it first, so nothing is lost.
  Command edited = root.subcommands()[1];
  // `clean` has not been built yet. The edit must build it first, or the about line set by
  // `build_clean` would be lost.
  edited.long_about("Clean and oil the barrel");
  EXPECT_EQ(edited.get_about(), "Clean the barrel");
  EXPECT_EQ(edited.get_long_about(), "Clean and oil the barrel");
}

}  // namespace
}  // namespace orvane::args
