// The shape of the command tree: commands in order with their about texts,
// argument counts, names, value names, defaults, bounds and relations.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/grammar.h"

namespace orvane::cli {
namespace {

// Gives every test the same root command tree. The tree is built by build_root_command on the
// first call and kept in a function-local static, so later calls return that same object and
// nothing is rebuilt per test.
const args::Command& root() {
  static const args::Command command = build_root_command();
  return command;
}

// Walks the path one name at a time, replacing the current command with its matching subcommand.
// For example, {"profile", "save"} goes root → profile → save. An empty path returns the root
// itself.
const args::Command& command_at(const std::vector<std::string>& path) {
  const args::Command* c = &root();
  for (const std::string& name : path) {
    c = c->find_subcommand(name);
    // A missing name is recorded as a non-fatal failure rather than a crash, so the remaining
    // expectations in the test still run.
    if (c == nullptr) {
      ADD_FAILURE() << "no command " << name;
      // Falling back to the root gives callers a valid reference instead of a null pointer. Any
      // checks that follow then run against the root's arguments, so further failures after this
      // one are knock-on noise.
      return root();
    }
  }
  return *c;
}

TEST(RootCommand, NameVersionAboutAndGlobalUnits) {
  const args::Command& r = root();
  EXPECT_EQ(r.name(), "orvane");
  EXPECT_EQ(r.get_version(), "0.25.0");
  EXPECT_EQ(r.get_about(), "High-performance orvane trajectory calculator");
  EXPECT_TRUE(r.get_long_about().empty());
  EXPECT_TRUE(r.is_subcommand_required());
  EXPECT_TRUE(r.is_arg_required_else_help());
  // The fatal assertion stops the test before args()[0] is read when the root has no arguments.
  ASSERT_EQ(r.args().size(), 1u);
  const args::Arg& units = r.args()[0];
  EXPECT_EQ(units.id(), "units");
  EXPECT_EQ(units.get_long(), "units");
  EXPECT_EQ(units.get_short(), 'u');
  EXPECT_EQ(units.get_value_name(), "UNITS");
  EXPECT_EQ(units.get_help(), "Unit system for input/output (metric or imperial)");
  EXPECT_EQ(units.get_default(), "imperial");
  // The units option is the only global argument in the tree. Every subcommand argument is later
  // required to be non-global.
  EXPECT_TRUE(units.is_global());
  // Checked fatally first so that indexing possible_values() at [0] and [1] stays in range.
  ASSERT_EQ(units.get_parser().possible_values().size(), 2u);
  EXPECT_EQ(units.get_parser().possible_values()[0].name(), "metric");
  EXPECT_EQ(units.get_parser().possible_values()[1].get_help(),
            "Imperial units (velocity in fps, mass in grains, distance in yards, diameter in inches, Fahrenheit)");
  // The root has exactly one group, and its only member is the units argument.
  ASSERT_EQ(r.groups().size(), 1u);
  EXPECT_EQ(r.groups()[0].id(), "Cli");
  EXPECT_EQ(r.groups()[0].get_members(), std::vector<std::string>{"units"});
}

// One expected row per command in the tree. path is the chain of names from the root, and
// argument_count is the exact number of declared arguments. group is the id of the command's
// single argument group, and about is its short description.
struct CommandRow {
  std::vector<std::string> path;
  std::size_t argument_count;
  std::string group;  // empty: no group
  std::string about;
};

// Lists top-level commands first, then the profile children. Most tests iterate this table to
// visit every command, so a new command must be added here or it goes unchecked.
const std::vector<CommandRow>& command_rows() {
  static const std::vector<CommandRow> rows = {
      {{"solve-json"}, 0, "", "Solve one explicit-SI v1 JSON request from stdin and write one JSON envelope to stdout"},
      {{"mcp"}, 0, "", "Run a Model Context Protocol (MCP) server over stdio, exposing solve and engine_info tools"},
      {{"trajectory"}, 87, "Trajectory", "Calculate a single trajectory"},
      {{"monte-carlo"}, 25, "MonteCarlo", "Run Monte Carlo simulation"},
      {{"zero"}, 13, "Zero", "Calculate zero angle for a target"},
      {{"estimate-bc"}, 17, "EstimateBC",
       "Estimate BC from trajectory data (drop and/or velocity), for G1, G7, or both"},
      {{"generate-bc-segments"}, 6, "GenerateBCSegments", "Generate BC segments for velocity-dependent BC"},
      {{"true-velocity"}, 25, "TrueVelocity", "Calculate effective muzzle velocity from observed drop"},
      {{"mpbr"}, 13, "Mpbr", "Calculate Maximum Point-Blank Range (MPBR)"},
      {{"come-ups"}, 19, "ComeUps", "Generate come-up (elevation adjustment) table"},
      {{"lead"}, 25, "Lead", "Moving-target lead table (hold in the direction of target travel)"},
      {{"wind-card"}, 20, "WindCard", "Generate wind drift card (wind deflection at multiple speeds)"},
      {{"stability"}, 10, "Stability", "Analyze gyroscopic stability (Miller stability factor)"},
      {{"range-table"}, 19, "RangeTable", "Generate comprehensive range table (drop, wind, velocity, energy, ToF)"},
      {{"profile"}, 0, "Profile", "Manage saved ballistic profiles"},
      {{"completions"}, 1, "Completions", "Generate shell completions"},
      {{"profile", "save"}, 21, "Save", "Save a new profile"},
      {{"profile", "import"}, 4, "Import", "Import a profile from a third-party file (.a7p — ArcherBC2 format)"},
      {{"profile", "list"}, 0, "", "List all saved profiles"},
      {{"profile", "show"}, 1, "Show", "Show details of a saved profile"},
      {{"profile", "delete"}, 1, "Delete", "Delete a saved profile"},
  };
  return rows;
}

TEST(CommandTree, CommandsInOrderWithAboutCountsAndGroups) {
  std::vector<std::string> top, profile;
  // Names are collected in the order the tree returns them. The vector comparison below therefore
  // checks declaration order as well as membership.
  for (const args::Command& c : root().subcommands()) top.push_back(c.name());
  for (const args::Command& c : command_at({"profile"}).subcommands()) profile.push_back(c.name());
  EXPECT_EQ(top, (std::vector<std::string>{"solve-json", "mcp", "trajectory", "monte-carlo", "zero", "estimate-bc",
                                           "generate-bc-segments", "true-velocity", "mpbr", "come-ups", "lead",
                                           "wind-card", "stability", "range-table", "profile", "completions"}));
  EXPECT_EQ(profile, (std::vector<std::string>{"save", "import", "list", "show", "delete"}));

  // Each row is checked for its argument count, about text, and the absence of a long about or
  // version. Only the root carries a version.
  for (const CommandRow& row : command_rows()) {
    const args::Command& c = command_at(row.path);
    // The trace shows only the last path element, such as "save", not "profile save".
    SCOPED_TRACE(c.name());
    EXPECT_EQ(c.args().size(), row.argument_count);
    EXPECT_EQ(c.get_about(), row.about);
    EXPECT_TRUE(c.get_long_about().empty());
    EXPECT_TRUE(c.get_version().empty());
    // A row with no group means the command must declare no groups at all. solve-json, mcp and
    // profile list are such rows.
    if (row.group.empty()) {
      EXPECT_TRUE(c.groups().empty());
      continue;
    }
    // When a group is expected it must be the only one, so indexing [0] is safe after this fatal
    // check.
    ASSERT_EQ(c.groups().size(), 1u);
    const args::ArgGroup& group = c.groups()[0];
    EXPECT_EQ(group.id(), row.group);
    // Every group allows several of its members at once and none is required, so the groups add no
    // constraints of their own.
    EXPECT_TRUE(group.is_multiple());
    EXPECT_FALSE(group.is_required());
    std::vector<std::string> ids;
    for (const args::Arg& a : c.args()) ids.push_back(a.id());
    // The group's members must equal every argument id in declaration order. For profile, which
    // has zero arguments, this means a group named Profile with an empty member list.
    EXPECT_EQ(group.get_members(), ids);
  }
  // Like the root, profile refuses to run without a subcommand and shows help when given no
  // arguments.
  const args::Command& profile_command = command_at({"profile"});
  EXPECT_TRUE(profile_command.is_subcommand_required());
  EXPECT_TRUE(profile_command.is_arg_required_else_help());
}

// Takes its argument by value and rewrites the copy. Each underscore becomes a hyphen, so
// "twist_rate" becomes "twist-rate", matching the expected long option name.
std::string dashed(std::string id) {
  for (char& ch : id)
    if (ch == '_') ch = '-';
  return id;
}

// Uppercases only ASCII lowercase letters and leaves underscores and digits alone, so "wind_speed"
// becomes "WIND_SPEED", the default expected value name.
std::string upper(std::string id) {
  for (char& ch : id)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return id;
}

// Value names other than the id in capitals, per command.
const std::map<std::string, std::map<std::string, std::string>> kValueNames = {
    {"trajectory",
     {{"profile", "FILE"}, {"profile_row", "NAME"}, {"saved_profile", "NAME"}, {"location", "FILE"},
      {"site", "NAME"}, {"wind_segment", "SPEED:ANGLE:DIST[:VERTICAL]"}, {"bc_segment", "VMIN:VMAX:BC"},
      {"drag_table", "FILE"}, {"bc_table", "FILE"}, {"cant", "DEGREES"}, {"bc_table_dir", "DIR"},
      {"powder_temp_curve", "TEMP:VEL,..."}, {"output_file", "FILE"}, {"font_preset", "SIZE"}}},
    {"monte-carlo", {{"drag_table", "FILE"}, {"cant", "DEGREES"}, {"target_size", "WxH|R"}}},
    {"zero", {{"drag_table", "FILE"}}},
    {"true-velocity", {{"observed", "RANGE:DROP"}, {"bc_table_dir", "DIR"}}},
    {"mpbr", {{"profile", "NAME"}}},
    {"come-ups", {{"profile", "NAME"}}},
    {"lead", {{"profile", "NAME"}, {"powder_temp_curve", "TEMP:VEL,..."}}},
    {"wind-card", {{"profile", "NAME"}}},
    {"stability", {{"profile", "NAME"}}},
    {"range-table", {{"profile", "NAME"}}},
};

// Checks every argument of every command for its help text, its long name, and its value name.
TEST(CommandTree, LongNamesAndValueNamesFollowTheIds) {
  std::set<std::string> positionals;
  for (const CommandRow& row : command_rows()) {
    const args::Command& c = command_at(row.path);
    // Overrides are keyed by the command's own name, not its full path. A command absent from
    // kValueNames takes uppercase ids for all its value names.
    auto names = kValueNames.find(c.name());
    for (const args::Arg& a : c.args()) {
      SCOPED_TRACE(c.name() + " " + a.id());
      EXPECT_FALSE(a.is_hidden());
      EXPECT_FALSE(a.is_global());
      EXPECT_TRUE(a.get_long_help().empty());
      EXPECT_FALSE(a.get_help().empty());
      // Positionals take neither a long nor a short name. Each one is recorded as "command:id" so
      // the full set can be compared at the end.
      if (a.kind() == args::ArgKind::Positional) {
        positionals.insert(c.name() + ":" + a.id());
        EXPECT_TRUE(a.get_long().empty());
        EXPECT_EQ(a.get_short(), 0);
      } else {
        // Every non-positional argument's long name must be its id with underscores turned into
        // hyphens.
        EXPECT_EQ(a.get_long(), dashed(a.id()));
      }
      // Switches take no value, so they have no value name to check.
      if (a.kind() == args::ArgKind::Switch) continue;
      std::string expected = upper(a.id());
      // An override replaces the uppercase id. For example, trajectory's cant expects "DEGREES"
      // rather than "CANT", and wind_segment expects "SPEED:ANGLE:DIST[:VERTICAL]".
      if (names != kValueNames.end() && names->second.count(a.id())) expected = names->second.at(a.id());
      EXPECT_EQ(a.get_value_name(), expected);
    }
  }
  // Exactly five positionals exist across the whole tree. An option turned into a positional, or
  // the reverse, changes this set.
  EXPECT_EQ(positionals, (std::set<std::string>{"completions:shell", "save:name", "import:file", "show:name",
                                                "delete:name"}));
}

TEST(CommandTree, ShortNamesAndAliases) {
  std::map<std::string, std::map<std::string, char>> shorts;
  std::map<std::string, std::vector<std::string>> aliases;
  for (const CommandRow& row : command_rows()) {
    const args::Command& c = command_at(row.path);
    for (const args::Arg& a : c.args()) {
      // Only arguments that have a short letter are recorded. A command whose arguments have none
      // never gets a map entry, which the exact comparison below relies on.
      if (a.get_short() != 0) shorts[c.name()][a.id()] = a.get_short();
      // No argument anywhere declares a short-letter alias.
      EXPECT_TRUE(a.short_aliases().empty());
      // Each long alias becomes one text of the form "id visible name" or "id hidden name".
      // Visibility is therefore part of the comparison.
      for (const auto& alias : a.aliases())
        aliases[c.name()].push_back(a.id() + (alias.visible ? " visible " : " hidden ") + alias.name);
    }
  }
  // The shared velocity, bc, mass, diameter and output letters used by most commands.
  const std::map<std::string, char> vbmdo = {{"velocity", 'v'}, {"bc", 'b'}, {"mass", 'm'}, {"diameter", 'd'},
                                             {"output", 'o'}};
  // trajectory adds 'a' for angle, and monte-carlo extends trajectory's set with 'n' for num_sims.
  // Each set is copied before it is extended, so vbmdo stays unchanged.
  std::map<std::string, char> trajectory = vbmdo;
  trajectory["angle"] = 'a';
  std::map<std::string, char> monte_carlo = trajectory;
  monte_carlo["num_sims"] = 'n';
  // estimate-bc has no 'b', while generate-bc-segments and true-velocity have no 'v'. stability
  // uses its own set, which includes 'l' and 't'.
  const std::map<std::string, std::map<std::string, char>> expected = {
      {"trajectory", trajectory},
      {"monte-carlo", monte_carlo},
      {"zero", vbmdo},
      {"estimate-bc", {{"velocity", 'v'}, {"mass", 'm'}, {"diameter", 'd'}, {"output", 'o'}}},
      {"generate-bc-segments", {{"bc", 'b'}, {"mass", 'm'}, {"diameter", 'd'}, {"output", 'o'}}},
      {"true-velocity", {{"bc", 'b'}, {"mass", 'm'}, {"diameter", 'd'}, {"output", 'o'}}},
      {"mpbr", vbmdo},
      {"come-ups", vbmdo},
      {"lead", vbmdo},
      {"wind-card", vbmdo},
      {"stability", {{"mass", 'm'}, {"diameter", 'd'}, {"length", 'l'}, {"twist_rate", 't'}, {"velocity", 'v'},
                     {"output", 'o'}}},
      {"range-table", vbmdo},
      {"save", {{"velocity", 'v'}, {"bc", 'b'}, {"mass", 'm'}, {"diameter", 'd'}}},
  };
  // The comparison is exact. Commands missing from the expected map, such as completions, import
  // and the other profile children, must have no short letters at all.
  EXPECT_EQ(shorts, expected);
  // Only two commands have long aliases. cant's cant-angle alias is hidden on both, while
  // monte-carlo's wind-dir-std is visible.
  EXPECT_EQ(aliases, (std::map<std::string, std::vector<std::string>>{
                         {"trajectory", {"cant hidden cant-angle"}},
                         {"monte-carlo", {"wind_direction_std visible wind-dir-std", "cant hidden cant-angle"}}}));
}

// Every declared default, per command.
const std::map<std::string, std::map<std::string, std::string>> kDefaults = {
    {"trajectory",
     {{"velocity_adjustment", "0.0"}, {"angle", "0.0"}, {"bc_adjustment", "1.0"}, {"drag_model", "g1"},
      {"max_range", "1000.0"}, {"time_step", "0.001"}, {"wind_speed", "0.0"}, {"wind_direction", "0.0"},
      {"wind_vertical", "0"}, {"humidity", "50.0"}, {"altitude", "0.0"}, {"output", "table"}, {"cant", "0"},
      {"sample_interval", "10.0"}, {"bc_table_url", std::string(kDefaultBcTableUrl)}, {"twist_right", "true"},
      {"shooting_angle", "0.0"}, {"api_url", std::string(kDefaultApiUrl)}, {"api_timeout", "10"},
      {"wind_shear_model", "power_law"}, {"weather_zone_interpolation", "linear"}, {"target_speed", "0.0"},
      {"font_scale", "1.0"}, {"adjustment_unit", "mil"}}},
    {"monte-carlo",
     {{"angle", "0.0"}, {"num_sims", "1000"}, {"velocity_std", "1.0"}, {"angle_std", "0.1"}, {"bc_std", "0.01"},
      {"wind_std", "1.0"}, {"wind_direction_std", "0.0"}, {"wind_speed", "0.0"}, {"wind_direction", "0.0"},
      {"wind_vertical", "0"}, {"cant", "0"}, {"wind_call_error", "0.0"}, {"wez_start", "200.0"},
      {"wez_end", "1000.0"}, {"wez_step", "100.0"}, {"output", "summary"}}},
    {"zero", {{"target_height", "0.0"}, {"humidity", "50.0"}, {"altitude", "0.0"}, {"output", "table"}}},
    {"estimate-bc", {{"drag_model", "both"}, {"humidity", "50.0"}, {"altitude", "0.0"}, {"output", "table"}}},
    {"generate-bc-segments", {{"model", ""}, {"drag_model", "G1"}, {"output", "table"}}},
    {"true-velocity",
     {{"drop_unit", "mil"}, {"drag_model", "g1"}, {"zero_distance", "100.0"}, {"humidity", "50.0"},
      {"altitude", "0.0"}, {"units", "imperial"}, {"bc_table_url", std::string(kDefaultBcTableUrl)},
      {"api_url", std::string(kDefaultApiUrl)}, {"api_timeout", "10"}, {"output", "table"}}},
    {"mpbr",
     {{"drag_model", "g1"}, {"vital_zone", "8.0"}, {"humidity", "50.0"}, {"altitude", "0.0"}, {"output", "table"}}},
    {"come-ups",
     {{"drag_model", "g1"}, {"start", "100.0"}, {"end", "1200.0"}, {"step", "50.0"}, {"adjustment_unit", "mil"},
      {"humidity", "50.0"}, {"altitude", "0.0"}, {"wind_speed", "0.0"}, {"wind_direction", "0.0"},
      {"output", "table"}}},
    {"lead",
     {{"drag_model", "g1"}, {"humidity", "50.0"}, {"altitude", "0.0"}, {"wind_speed", "0.0"},
      {"wind_direction", "0.0"}, {"target_angle", "90.0"}, {"start", "100.0"}, {"end", "600.0"},
      {"step", "100.0"}, {"adjustment_unit", "mil"}, {"output", "table"}}},
    {"wind-card",
     {{"drag_model", "g1"}, {"wind_speeds", "5,10,15,20"}, {"start", "100.0"}, {"end", "1000.0"},
      {"step", "100.0"}, {"adjustment_unit", "mil"}, {"humidity", "50.0"}, {"altitude", "0.0"},
      {"output", "table"}}},
    {"stability", {{"altitude", "0.0"}, {"output", "table"}}},
    {"range-table",
     {{"drag_model", "g1"}, {"start", "100.0"}, {"end", "1200.0"}, {"step", "50.0"}, {"wind_speed", "10.0"},
      {"wind_direction", "90.0"}, {"adjustment_unit", "mil"}, {"humidity", "50.0"}, {"altitude", "0.0"},
      {"output", "table"}}},
    {"save", {{"drag_model", "g1"}, {"humidity", "50.0"}, {"altitude", "0.0"}}},
};

TEST(CommandTree, DefaultsAreTheDeclaredTexts) {
  std::map<std::string, std::map<std::string, std::string>> defaults;
  for (const CommandRow& row : command_rows()) {
    const args::Command& c = command_at(row.path);
    for (const args::Arg& a : c.args()) {
      // Only arguments that declare a default are recorded. The exact comparison then also proves
      // that no other argument has one.
      if (a.get_default()) defaults[c.name()][a.id()] = *a.get_default();
      // A default reads with the argument's own parser.
      if (a.get_default()) {
        // A default that its own parser rejects would only fail when the option is omitted, so
        // this catches it here instead.
        EXPECT_TRUE(a.get_parser().parse(*a.get_default()).ok()) << c.name() << " " << a.id();
      }
    }
  }
  // The two URL defaults are compared against the constants from the grammar header rather than
  // literal text, so a change to those constants stays consistent.
  EXPECT_EQ(defaults, kDefaults);
}

// Gathers five properties of every argument, keyed by command name: required, hyphen values
// allowed, repeatable, optional value, and requires/conflicts relations.
TEST(CommandTree, RequiredHyphenRepeatableOptionalValueAndRelations) {
  std::map<std::string, std::set<std::string>> required, hyphen, repeatable;
  std::map<std::string, std::map<std::string, std::string>> bare, relations;
  for (const CommandRow& row : command_rows()) {
    const args::Command& c = command_at(row.path);
    for (const args::Arg& a : c.args()) {
      if (a.is_required()) required[c.name()].insert(a.id());
      if (a.allows_hyphen_values()) hyphen[c.name()].insert(a.id());
      if (a.is_repeatable()) repeatable[c.name()].insert(a.id());
      // Options that declare an optional value are mapped to that value's text. For example,
      // trajectory's plot maps to "braille".
      if (a.get_optional_value()) bare[c.name()][a.id()] = *a.get_optional_value();
      // Relations are concatenated per argument as "requires X;" or "conflicts X;". Monte-carlo's
      // target_size thus becomes "requires wez;".
      for (const std::string& r : a.get_requires()) relations[c.name()][a.id()] += "requires " + r + ";";
      for (const std::string& r : a.get_conflicts()) relations[c.name()][a.id()] += "conflicts " + r + ";";
    }
  }
  // The velocity, bc, mass and diameter set that several commands require.
  const std::set<std::string> vbmd = {"velocity", "bc", "mass", "diameter"};
  // Commands with no required arguments are absent from the map. These include trajectory, mpbr,
  // solve-json and profile list.
  EXPECT_EQ(required, (std::map<std::string, std::set<std::string>>{
                          {"monte-carlo", vbmd},
                          {"zero", {"velocity", "bc", "mass", "diameter", "target_distance"}},
                          {"estimate-bc", {"velocity", "mass", "diameter"}},
                          {"generate-bc-segments", {"bc", "mass", "diameter"}},
                          {"true-velocity", {"measured_drop", "range", "bc", "mass", "diameter"}},
                          {"come-ups", {"zero_distance"}},
                          {"lead", {"target_speed"}},
                          {"wind-card", {"zero_distance"}},
                          {"stability", {"length", "twist_rate"}},
                          {"range-table", {"zero_distance"}},
                          {"completions", {"shell"}},
                          {"save", {"name", "velocity", "bc", "mass", "diameter"}},
                          {"import", {"file"}},
                          {"show", {"name"}},
                          {"delete", {"name"}},
                      }));
  // These ids allow values that begin with a hyphen, which covers the negative inputs that
  // latitude, longitude or wind_vertical can take.
  EXPECT_EQ(hyphen, (std::map<std::string, std::set<std::string>>{
                        {"trajectory",
                         {"velocity_adjustment", "wind_vertical", "latitude", "longitude", "shooting_angle",
                          "zero_temperature", "zero_altitude", "zero_powder_temp"}},
                        {"monte-carlo", {"wind_vertical"}},
                        {"zero", {"target_height"}},
                        {"estimate-bc", {"drop1", "drop2"}},
                        {"save", {"shooting_angle"}},
                    }));
  // Only three arguments in the whole tree may be given more than once.
  EXPECT_EQ(repeatable, (std::map<std::string, std::set<std::string>>{
                            {"trajectory", {"wind_segment", "bc_segment"}}, {"true-velocity", {"observed"}}}));
  EXPECT_EQ(bare, (std::map<std::string, std::map<std::string, std::string>>{
                      {"trajectory", {{"plot", "braille"}, {"twist_right", "true"}}}}));
  // The wind_angle and wind_angles conflict is declared on both arguments, so each one names the
  // other.
  EXPECT_EQ(relations, (std::map<std::string, std::map<std::string, std::string>>{
                           {"monte-carlo",
                            {{"target_size", "requires wez;"}, {"wind_call_error", "requires wez;"},
                             {"wez_start", "requires wez;"}, {"wez_end", "requires wez;"},
                             {"wez_step", "requires wez;"}}},
                           {"wind-card", {{"wind_angle", "conflicts wind_angles;"},
                                          {"wind_angles", "conflicts wind_angle;"}}},
                       }));
}

// One bounded option to test: the command and argument it belongs to, two inputs that must be
// accepted, and two that must be rejected.
struct BoundRow {
  std::string command;
  std::string id;
  std::string min, max, below, above;  // below/above: rejected values with their messages
  std::string below_message, above_message;
};

TEST(CommandTree, BoundedOptionsAndTheirMessages) {
  // Range texts print both inclusive bounds with six decimals joined by "..=". For example, the
  // velocity bound reads "0.000000..=6000.000000".
  const std::string v = "0.000000..=6000.000000", bc = "0.001000..=2.000000", m = "0.100000..=2000.000000",
                    d = "0.010000..=60.000000", h = "0.000000..=100.000000", st = "0.001000..=100000.000000";
  const BoundRow rows[] = {
      {"trajectory", "velocity", "0", "6000", "-1", "6000.5", "-1 is not in range " + v, "6000.5 is not in range " + v},
      {"trajectory", "zero_velocity", "0", "6000", "-0.5", "6001", "-0.5 is not in range " + v,
       "6001 is not in range " + v},
      {"trajectory", "bc", "0.001", "2", "0.0009", "2.01", "0.0009 is not in range " + bc, "2.01 is not in range " + bc},
      {"trajectory", "mass", "0.1", "2000", "0", "2000.1", "0 is not in range " + m, "2000.1 is not in range " + m},
      {"trajectory", "diameter", "0.01", "60", "0", "61", "0 is not in range " + d, "61 is not in range " + d},
      {"trajectory", "humidity", "0", "100", "-1", "101", "-1 is not in range " + h, "101 is not in range " + h},
      {"trajectory", "zero_humidity", "0", "100", "-1", "100.5", "-1 is not in range " + h,
       "100.5 is not in range " + h},
      {"trajectory", "time_step", "0.00001", "0.1", "0", "0.2", "0 is not in range 0.000010..=0.100000",
       "0.2 is not in range 0.000010..=0.100000"},
      {"trajectory", "wind_vertical", "-100", "100", "-100.5", "100.5", "-100.5 is not in range -100.000000..=100.000000",
       "100.5 is not in range -100.000000..=100.000000"},
      {"trajectory", "latitude", "-90", "90", "-90.5", "90.5", "-90.5 is not in range -90.000000..=90.000000",
       "90.5 is not in range -90.000000..=90.000000"},
      {"trajectory", "longitude", "-180", "180", "-180.5", "181", "-180.5 is not in range -180.000000..=180.000000",
       "181 is not in range -180.000000..=180.000000"},
      {"trajectory", "target_speed", "0", "300", "-1", "300.5", "-1 is not in range 0.000000..=300.000000",
       "300.5 is not in range 0.000000..=300.000000"},
      {"monte-carlo", "velocity", "0", "6000", "-1", "6000.5", "-1 is not in range " + v, "6000.5 is not in range " + v},
      {"monte-carlo", "bc", "0.001", "2", "0", "3", "0 is not in range " + bc, "3 is not in range " + bc},
      {"monte-carlo", "mass", "0.1", "2000", "0", "2001", "0 is not in range " + m, "2001 is not in range " + m},
      {"monte-carlo", "diameter", "0.01", "60", "0", "61", "0 is not in range " + d, "61 is not in range " + d},
      {"monte-carlo", "wind_vertical", "-100", "100", "-101", "inf", "-101 is not in range -100.000000..=100.000000",
       "inf is not in range -100.000000..=100.000000"},
      {"zero", "velocity", "0", "6000", "-1", "6000.5", "-1 is not in range " + v, "6000.5 is not in range " + v},
      {"zero", "humidity", "0", "100", "-1", "100.5", "-1 is not in range " + h, "100.5 is not in range " + h},
      {"estimate-bc", "velocity", "0", "6000", "-1", "nan", "-1 is not in range " + v, "NaN is not in range " + v},
      {"estimate-bc", "mass", "0.1", "2000", "0", "2001", "0 is not in range " + m, "2001 is not in range " + m},
      {"estimate-bc", "humidity", "0", "100", "-1", "100.1", "-1 is not in range " + h, "100.1 is not in range " + h},
      {"generate-bc-segments", "bc", "0.001", "2", "0", "2.5", "0 is not in range " + bc, "2.5 is not in range " + bc},
      {"generate-bc-segments", "diameter", "0.01", "60", "0.005", "61", "0.005 is not in range " + d,
       "61 is not in range " + d},
      {"true-velocity", "bc", "0.001", "2", "0", "2.01", "0 is not in range " + bc, "2.01 is not in range " + bc},
      {"true-velocity", "humidity", "0", "100", "-1", "100.5", "-1 is not in range " + h, "100.5 is not in range " + h},
      {"mpbr", "velocity", "0", "6000", "-1", "inf", "-1 is not in range " + v, "inf is not in range " + v},
      {"mpbr", "diameter", "0.01", "60", "0.005", "61", "0.005 is not in range " + d, "61 is not in range " + d},
      {"come-ups", "step", "0.001", "100000", "0", "100000.5", "0 is not in range " + st,
       "100000.5 is not in range " + st},
      {"come-ups", "bc", "0.001", "2", "0", "2.01", "0 is not in range " + bc, "2.01 is not in range " + bc},
      {"lead", "target_speed", "0", "300", "-1", "300.5", "-1 is not in range 0.000000..=300.000000",
       "300.5 is not in range 0.000000..=300.000000"},
      {"lead", "target_length", "0.001", "10000", "0", "10001", "0 is not in range 0.001000..=10000.000000",
       "10001 is not in range 0.001000..=10000.000000"},
      {"lead", "step", "0.001", "100000", "0", "1e6", "0 is not in range " + st, "1000000 is not in range " + st},
      {"lead", "humidity", "0", "100", "-1", "101", "-1 is not in range " + h, "101 is not in range " + h},
      {"wind-card", "wind_angle", "0", "360", "-10", "360.5", "-10 is not in range 0.000000..=360.000000",
       "360.5 is not in range 0.000000..=360.000000"},
      {"wind-card", "step", "0.001", "100000", "0", "100001", "0 is not in range " + st, "100001 is not in range " + st},
      {"wind-card", "velocity", "0", "6000", "-1", "6001", "-1 is not in range " + v, "6001 is not in range " + v},
      {"range-table", "step", "0.001", "100000", "0", "100000.5", "0 is not in range " + st,
       "100000.5 is not in range " + st},
      {"range-table", "humidity", "0", "100", "-1", "100.5", "-1 is not in range " + h, "100.5 is not in range " + h},
      {"save", "velocity", "0", "6000", "-1", "6000.5", "-1 is not in range " + v, "6000.5 is not in range " + v},
      {"save", "humidity", "0", "100", "-1", "100.1", "-1 is not in range " + h, "100.1 is not in range " + h},
  };
  for (const BoundRow& row : rows) {
    SCOPED_TRACE(row.command + " " + row.id);
    // save is the only row outside the top level, so its short name is mapped to the profile →
    // save path.
    const args::Command& c = row.command == "save" ? command_at({"profile", "save"}) : command_at({row.command});
    const args::Arg* a = c.find_arg(row.id);
    // A fatal assertion inside the loop ends the whole test, so later rows are not checked after a
    // missing argument.
    ASSERT_NE(a, nullptr);
    const args::ValueParser& parser = a->get_parser();
    // The stated min and max are the exact bounds and must parse, which shows that both ends are
    // inclusive.
    EXPECT_TRUE(parser.parse(row.min).ok());
    EXPECT_TRUE(parser.parse(row.max).ok());
    auto below = parser.parse(row.below);
    auto above = parser.parse(row.above);
    // Both rejections are confirmed fatally before their error() is read.
    ASSERT_FALSE(below.ok());
    ASSERT_FALSE(above.ok());
    // Only the below case is checked to be a Validation error.
    EXPECT_EQ(below.error().kind, args::ValueError::Kind::Validation);
    // The message repeats the parsed number, not the raw text. For example, "nan" shows as "NaN"
    // and "1e6" shows as "1000000", while "inf" and "-1" appear unchanged.
    EXPECT_EQ(below.error().message, row.below_message);
    EXPECT_EQ(above.error().message, row.above_message);
    // Text that is not a number fails before any range check, with its own quoted message.
    EXPECT_EQ(parser.parse("abc").error().message, "'abc' is not a valid number");
  }
}

// These arguments share ids with bounded ones on other commands but have plain F64 parsers. 7000,
// above the 6000 velocity bound, and "nan", which estimate-bc's velocity rejects, both parse here.
TEST(CommandTree, UnboundedLookAlikesAcceptAnyNumber) {
  const std::pair<std::string, std::string> rows[] = {
      {"range-table", "velocity"}, {"range-table", "bc"},       {"range-table", "mass"},
      {"range-table", "diameter"}, {"stability", "velocity"},   {"stability", "mass"},
      {"stability", "diameter"},   {"wind-card", "humidity"},   {"trajectory", "angle"},
      {"zero", "altitude"},        {"monte-carlo", "target_radius"},
  };
  for (const auto& [command, id] : rows) {
    const args::Arg* a = command_at({command}).find_arg(id);
    ASSERT_NE(a, nullptr) << command << " " << id;
    EXPECT_EQ(a->get_parser().kind(), args::ValueParser::Kind::F64) << command << " " << id;
    EXPECT_TRUE(a->get_parser().parse("7000").ok());
    EXPECT_TRUE(a->get_parser().parse("nan").ok());
  }
}

TEST(CommandTree, ValueTypesOfTheSpecialOptions) {
  using K = args::ValueParser::Kind;
  // A local table of command path, argument id and the parser kind that argument must use.
  const struct {
    std::vector<std::string> path;
    std::string id;
    K kind;
  } rows[] = {
      {{"trajectory"}, "font_scale", K::F32},       {{"trajectory"}, "api_timeout", K::U64},
      {{"true-velocity"}, "api_timeout", K::U64},   {{"monte-carlo"}, "num_sims", K::U64},
      {{"trajectory"}, "twist_right", K::Bool},     {{"profile", "save"}, "twist_right", K::Bool},
      {{"profile", "save"}, "use_bc_segments", K::Bool},
      {{"trajectory"}, "profile", K::Path},         {{"trajectory"}, "location", K::Path},
      {{"trajectory"}, "drag_table", K::Path},      {{"trajectory"}, "bc_table", K::Path},
      {{"trajectory"}, "bc_table_dir", K::Path},    {{"trajectory"}, "output_file", K::Path},
      {{"monte-carlo"}, "drag_table", K::Path},     {{"zero"}, "drag_table", K::Path},
      {{"true-velocity"}, "bc_table_dir", K::Path}, {{"profile", "import"}, "file", K::Path},
      {{"trajectory"}, "powder", K::Text},          {{"estimate-bc"}, "drag_model", K::Text},
      {{"generate-bc-segments"}, "drag_model", K::Text}, {{"trajectory"}, "drag_model", K::Choice},
      {{"completions"}, "shell", K::Choice},
  };
  for (const auto& row : rows) {
    const args::Arg* a = command_at(row.path).find_arg(row.id);
    ASSERT_NE(a, nullptr) << row.id;
    // The trace prints only the last path element next to the id.
    EXPECT_EQ(a->get_parser().kind(), row.kind) << row.path.back() << " " << row.id;
  }
  // Ten path options and positionals in the whole tree.
  std::size_t paths = 0;
  // Counts Path parsers over every argument of every command. The ten Path rows listed above
  // already reach this total, so any other Path argument in the tree would push the count past
  // ten.
  for (const CommandRow& row : command_rows())
    for (const args::Arg& a : command_at(row.path).args()) paths += a.get_parser().kind() == K::Path ? 1 : 0;
  EXPECT_EQ(paths, 10u);
}

// The formatted runtime defaults must match the declared default texts for wind_vertical, cant and
// twist_right.
TEST(RuntimeDefaults, FormattedOnceAndShared) {
  const RuntimeDefaultTexts& first = runtime_default_texts();
  EXPECT_EQ(first.trajectory_wind_vertical, "0");
  EXPECT_EQ(first.trajectory_cant, "0");
  EXPECT_EQ(first.trajectory_twist_right, "true");
  EXPECT_EQ(first.monte_carlo_wind_vertical, "0");
  EXPECT_EQ(first.monte_carlo_cant, "0");
  // A second call returns the same object, so the texts are formatted once and shared.
  EXPECT_EQ(&first, &runtime_default_texts());
  // A second build is a new tree with the same declarations.
  args::Command again = build_root_command();
  EXPECT_EQ(again.subcommands().size(), root().subcommands().size());
  EXPECT_EQ(again.find_subcommand("trajectory")->find_arg("cant")->get_default(), "0");
}

}  // namespace
}  // namespace orvane::cli
