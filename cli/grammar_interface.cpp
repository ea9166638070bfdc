// The small commands: the two machine interfaces `solve-json` and `mcp`, the
// `profile` container with its five sub-commands, and `completions`.
#include <string>
#include <utility>

#include "cli/grammar.h"
#include "cli/grammar_support.h"

namespace orvane::cli {
namespace grammar {

// Has no arguments and no group; the command is only given its about text.
args::Command solve_json_command(args::Command c) {
  return std::move(c)
      .about("Solve one explicit-SI v1 JSON request from stdin and write one JSON envelope to stdout");
}

// Like solve-json, it takes no arguments of its own, so only the about text is set.
args::Command mcp_command(args::Command c) {
  return std::move(c)
      .about("Run a Model Context Protocol (MCP) server over stdio, exposing solve and engine_info tools");
}

args::Command profile_command(args::Command profile) {
  // The Profile group is added without members. The five sub-commands are then appended before the
  // container is finalised.
  profile.group(args::ArgGroup("Profile").multiple());
  profile = augment_profile_subcommands(std::move(profile));
  // The container itself takes no arguments, so a sub-command must follow `profile`.
  return std::move(profile).subcommand_required().arg_required_else_help().about("Manage saved ballistic profiles");
}

args::Command completions_command(args::Command c) {
  // Built from args::Arg::positional with enum_parser rather than through enumerated. enumerated
  // goes through named_option and would turn this into --shell instead of the bare word after
  // `completions`.
  c.arg(args::Arg::positional("shell")
            .value_name("SHELL")
            .parser(enum_parser(base::enum_values<base::CompletionShell>()))
            .required()
            .help("Shell to generate completions for"));
  return with_group(std::move(c), "Completions").about("Generate shell completions");
}

namespace {

// Unlike the top-level builders, each profile sub-command constructs its own named Command. save
// is the only one that carries projectile inputs.
args::Command profile_save_command() {
  args::Command c("save");
  c.arg(positional_text("name").required()
            .help("Profile name (used for recall)"));
  c.arg(bounded("velocity", kVelocityBounds).short_name('v').required()
            .help("Initial velocity (fps or m/s based on --units)"));
  c.arg(bounded("bc", kBcBounds).short_name('b').required()
            .help("Ballistic coefficient"));
  c.arg(bounded("mass", kMassBounds).short_name('m').required()
            .help("Mass (grains for imperial, grams for metric)"));
  c.arg(bounded("diameter", kDiameterBounds).short_name('d').required()
            .help("Diameter (inches for imperial, mm for metric)"));
  c.arg(enumerated<base::DragModelArg>("drag_model").default_value("g1")
            .help("Drag model (G1, G7)"));
  c.arg(number("twist_rate")
            .help("Barrel twist rate (inches per turn for imperial, mm per turn for metric)"));
  c.arg(number("sight_height")
            .help("Sight height above bore (inches for imperial, mm for metric)"));
  c.arg(number("zero_distance")
            .help("Default zero distance (yards for imperial, meters for metric)"));
  c.arg(number("temperature")
            .help("Default temperature (Fahrenheit for imperial, Celsius for metric; default 59 F / 15 C)"));
  c.arg(number("pressure")
            .help("Default pressure (inHg for imperial, hPa for metric; default 29.92 inHg / 1013.25 hPa)"));
  c.arg(bounded("humidity", kHumidityBounds).default_value("50.0")
            .help("Default humidity"));
  c.arg(number("altitude").default_value("0.0")
            .help("Default altitude"));
  c.arg(text("bullet_name")
            .help("Bullet name/description"));
  c.arg(number("wind_speed")
            .help("Wind speed (mph or m/s based on --units)"));
  c.arg(number("wind_direction")
            .help("Wind direction (degrees, 0=headwind, 90=from right)"));
  c.arg(number("shooting_angle").allow_hyphen_values()
            .help("Shooting angle (degrees, positive = uphill, negative = downhill)"));
  c.arg(number("auto_zero")
            .help("Auto-zero / zero distance for trajectory"));
  // true_or_false takes an explicit value, so --twist-right false can switch it off, which a flag
  // could not.
  c.arg(true_or_false("twist_right")
            .help("Right-hand twist (default: true)"));
  c.arg(true_or_false("use_bc_segments")
            .help("Enable velocity-based BC segmentation"));
  c.arg(number("bullet_length")
            .help("Bullet length (inches for imperial, mm for metric; used for BC table lookup)"));
  return with_group(std::move(c), "Save").about("Save a new profile");
}

args::Command profile_import_command() {
  args::Command c("import");
  // The file is a required positional. --name below is optional and named.
  c.arg(positional_path("file").required()
            .help("Path to the .a7p file"));
  c.arg(text("name")
            .help("Profile name to save under (defaults to the file's profile name, sanitized)"));
  c.arg(flag("dry_run")
            .help("Parse and show the full mapping report without saving anything"));
  c.arg(flag("strict")
            .help("Treat a checksum mismatch as a fatal error instead of a warning"));
  return with_group(std::move(c), "Import")
      .about("Import a profile from a third-party file (.a7p — ArcherBC2 format)");
}

// list has no arguments, and so it has no group either.
args::Command profile_list_command() { return args::Command("list").about("List all saved profiles"); }

// Shared by show and delete. Each gets one required positional name and a group whose id is
// group_id.
args::Command profile_name_command(std::string name, std::string group_id, std::string about) {
  args::Command c(std::move(name));
  c.arg(positional_text("name").required()
            .help("Profile name"));
  return with_group(std::move(c), std::move(group_id)).about(std::move(about));
}

}  // namespace
}  // namespace grammar

// Appends in fixed order, which becomes the listing order: save, import, list, show, delete.
args::Command augment_profile_subcommands(args::Command profile) {
  return std::move(profile)
      .subcommand(grammar::profile_save_command())
      .subcommand(grammar::profile_import_command())
      .subcommand(grammar::profile_list_command())
      .subcommand(grammar::profile_name_command("show", "Show", "Show details of a saved profile"))
      .subcommand(grammar::profile_name_command("delete", "Delete", "Delete a saved profile"));
}

}  // namespace orvane::cli
