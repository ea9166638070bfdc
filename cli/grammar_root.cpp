// The root command, the order of the top-level commands, the run-time default
// texts and the argument constructors shared by every command listing.
#include <utility>
#include <vector>

#include "base/text_format.h"
#include "base/version.h"
#include "cli/grammar.h"
#include "cli/grammar_support.h"

namespace orvane::cli {

const RuntimeDefaultTexts& runtime_default_texts() {
  // A function-local static is initialised once, safely against concurrent
  // first use; every later grammar build reuses the texts.
  static const RuntimeDefaultTexts texts = [] {
    // Formats 0.0 once, and the same text serves all four zero defaults.
    const std::string zero = base::format_number(0.0);
    // Aggregate initialisation fills the fields in declaration order. Reordering the fields of
    // RuntimeDefaultTexts would silently swap, for example, twist_right's "true" with a zero.
    return RuntimeDefaultTexts{zero, zero, "true", zero, zero};
  }();
  return texts;
}

args::Command build_root_command() {
  args::Command root("orvane");
  // The Cli group lists units as its member and is marked multiple, so it may combine with any
  // other arguments.
  root.group(args::ArgGroup("Cli").member("units").multiple());
  // global() carries --units / -u down to the sub-commands. true-velocity declares its own units
  // with the same id.
  root.arg(grammar::enumerated<base::UnitSystem>("units")
               .short_name('u')
               .value_name("UNITS")
               .help("Unit system for input/output (metric or imperial)")
               .global()
               .default_value("imperial"));
  // Top-level commands are appended after the global option is in place. The root is then
  // finalised with version and about text.
  root = augment_top_level_commands(std::move(root));
  return std::move(root)
      .subcommand_required()
      .arg_required_else_help()
      .version(base::kVersion)
      .about("High-performance orvane trajectory calculator");
}

args::Command augment_top_level_commands(args::Command root) {
  // Listing order. Each command is built when a run reaches it; a command line
  // that names one command builds that one alone.
  static constexpr std::pair<const char*, args::Command::Builder> kTopLevelCommands[] = {
      {"solve-json", grammar::solve_json_command},
      {"mcp", grammar::mcp_command},
      {"trajectory", grammar::trajectory_command},
      {"monte-carlo", grammar::monte_carlo_command},
      {"zero", grammar::zero_command},
      {"estimate-bc", grammar::estimate_bc_command},
      {"generate-bc-segments", grammar::generate_bc_segments_command},
      {"true-velocity", grammar::true_velocity_command},
      {"mpbr", grammar::mpbr_command},
      {"come-ups", grammar::come_ups_command},
      {"lead", grammar::lead_command},
      {"wind-card", grammar::wind_card_command},
      {"stability", grammar::stability_command},
      {"range-table", grammar::range_table_command},
      {"profile", grammar::profile_command},
      {"completions", grammar::completions_command},
  };
  // Each pair registers a name with its builder. The builder is not called here, only when a run
  // reaches that command, so `orvane zero ...` builds the zero command alone.
  for (const auto& [name, build] : kTopLevelCommands) root.subcommand_on_demand(name, build);
  return root;
}

namespace grammar {
namespace {

// Replaces each '_' with '-', so "wind_direction_std" gives "wind-direction-std". Ids without '_'
// come out unchanged.
std::string long_name_of(std::string_view id) {
  std::string name(id);
  for (char& c : name) {
    if (c == '_') c = '-';
  }
  return name;
}

}  // namespace

args::Arg named_option(std::string_view id) {
  return args::Arg::option(std::string(id)).long_name(long_name_of(id));
}

args::Arg flag(std::string_view id) { return args::Arg::flag(std::string(id)).long_name(long_name_of(id)); }

// number, single_number and whole_number check only f64, f32 and u64 syntax. bounded additionally
// applies the inclusive range of its F64RangeParser.
args::Arg number(std::string_view id) { return named_option(id).parser(args::ValueParser::f64()); }

args::Arg bounded(std::string_view id, const F64RangeParser& bounds) {
  return named_option(id).parser(bounds.value_parser());
}

args::Arg single_number(std::string_view id) { return named_option(id).parser(args::ValueParser::f32()); }

args::Arg whole_number(std::string_view id) { return named_option(id).parser(args::ValueParser::u64()); }

args::Arg text(std::string_view id) { return named_option(id).parser(args::ValueParser::text()); }

args::Arg file_path(std::string_view id) {
  return named_option(id).parser(args::ValueParser::path(args::ValueHint::FilePath));
}

args::Arg dir_path(std::string_view id) {
  return named_option(id).parser(args::ValueParser::path(args::ValueHint::DirPath));
}

args::Arg true_or_false(std::string_view id) { return named_option(id).parser(args::ValueParser::boolean()); }

// Built on text, so each occurrence holds one text value under the derived long name.
args::Arg text_list(std::string_view id) { return text(id).repeatable(); }

// Positionals get no long name, unlike every constructor built on named_option.
args::Arg positional_text(std::string_view id) {
  return args::Arg::positional(std::string(id)).parser(args::ValueParser::text());
}

args::Arg positional_path(std::string_view id) {
  return args::Arg::positional(std::string(id)).parser(args::ValueParser::path(args::ValueHint::FilePath));
}

// Makes one PossibleValue per declared value, in declaration order, because the choice index is
// read as the discriminant. Help is attached only when non-empty, and hidden aliases are added as
// extra accepted spellings.
args::ValueParser enum_parser(std::span<const base::EnumValueDecl> values) {
  std::vector<args::PossibleValue> possible;
  possible.reserve(values.size());
  for (const base::EnumValueDecl& value : values) {
    args::PossibleValue entry{std::string(value.name)};
    if (!value.help.empty()) entry.help(std::string(value.help));
    for (std::string_view alias : value.hidden_aliases) entry.alias(std::string(alias));
    possible.push_back(std::move(entry));
  }
  return args::ValueParser::choice(std::move(possible));
}

// Gathers the ids of arguments already on the command, so it must run after the last arg call. The
// group is marked multiple, so its members combine freely.
args::Command with_group(args::Command command, std::string group_id) {
  std::vector<std::string> ids;
  ids.reserve(command.args().size());
  for (const args::Arg& arg : command.args()) ids.push_back(arg.id());
  command.group(args::ArgGroup(std::move(group_id)).members(std::move(ids)).multiple());
  return command;
}

}  // namespace grammar
}  // namespace orvane::cli
