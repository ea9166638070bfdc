// The command-line grammar of orvane as data: the root command `orvane` with
// its global `--units` option, the sixteen top-level commands in their fixed
// order, the profile sub-commands, and every argument with its id, names,
// value name, help, default text, value parser and relations.
//
// build_root_command() returns a fresh tree on each call. The only state it
// shares between calls is the handful of default texts formatted at run time,
// which are formatted once per process. Argument ids are the snake-case field
// names of the command records; the binding reads the parse result by them.
#pragma once

namespace orvane::args {
class Command;
}  // namespace orvane::args

namespace orvane::cli {

// The complete root command, every command, sub-command and argument attached.
args::Command build_root_command();

}  // namespace orvane::cli
