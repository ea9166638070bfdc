// The command-line grammar of orvane as data: the root command `orvane` with
// its global `--units` option, the sixteen top-level commands in their fixed
// order, the profile sub-commands, and every argument with its id, names,
// value name, help, default text, value parser and relations.
//
// build_root_command() returns a fresh tree on each call; its top-level
// commands are declared on demand and built when first looked at, so a run
// builds only the command it runs. The only state it
// shares between calls is the handful of default texts formatted at run time,
// which are formatted once per process (thread-safe). Argument ids are the
// snake-case field names of the command records; the binding reads the parse
// result by them. Enumerated values arrive as args::Choice whose index is the
// enumeration's discriminant (value_enums.h).
#pragma once

#include <string>
#include <string_view>

#include "args/command.h"

namespace orvane::cli {

// Built-in address of the online calculation service (default of --api-url).
inline constexpr std::string_view kDefaultApiUrl = "https://api.orvane.app";
// Built-in base address of the BC5D table downloads (default of --bc-table-url).
inline constexpr std::string_view kDefaultBcTableUrl = "https://orvane.app/downloads/bc5d";

// Default texts that are formatted when the program runs rather than written
// as literals; formatted on first use, then shared by every build.
struct RuntimeDefaultTexts {
  std::string trajectory_wind_vertical;   // 0.0 in shortest form: "0"
  std::string trajectory_cant;            // "0"
  std::string trajectory_twist_right;     // true as text: "true"
  std::string monte_carlo_wind_vertical;  // "0"
  std::string monte_carlo_cant;           // "0"
};
const RuntimeDefaultTexts& runtime_default_texts();

// The root command with every command, sub-command and argument (the
// top-level commands built on first use).
args::Command build_root_command();

// Appends the sixteen top-level commands, in order and built on demand, to the
// root under construction.
args::Command augment_top_level_commands(args::Command root);
// Appends the five profile sub-commands (save, import, list, show, delete) to
// the `profile` command under construction.
args::Command augment_profile_subcommands(args::Command profile);

}  // namespace orvane::cli
