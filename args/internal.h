// Shared by the parser, the help renderer and the completion generators; not
// part of the library's public interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/command.h"

namespace orvane::args::detail {

// One command on a path from the root, with the arguments it accepts: its
// own, then the global arguments of its ancestors that it does not shadow.
struct Level {
  const Command* command = nullptr;
  std::string bin_path;  // "tool sub"
  std::vector<const Arg*> args;
};

// The level of the root command.
Level root_level(const Command& root);
// The level of `sub`, a sub-command of `parent`'s command.
Level child_level(const Level& parent, const Command& sub);
// The levels from the root down the given sub-command names; nothing when a
// name is not a sub-command.
std::optional<std::vector<Level>> levels_for_path(const Command& root, const std::vector<std::string>& path);

const Arg* find_in_level(const Level& level, std::string_view id);

// Text styles; empty when colour is off.
struct Style {
  bool on = false;
  std::string bold() const { return on ? "\x1b[1m" : ""; }
  std::string header() const { return on ? "\x1b[1m\x1b[4m" : ""; }
  std::string error() const { return on ? "\x1b[1m\x1b[31m" : ""; }
  std::string good() const { return on ? "\x1b[32m" : ""; }
  std::string reset() const { return on ? "\x1b[0m" : ""; }
};

std::string render_help(const std::vector<Level>& levels, bool long_form, const Style& style);
// The help of the implicit `help` command below `parent` (`tool help help`).
std::string render_help_command_help(const Level& parent, const Style& style);
// Without the "Usage: " prefix.
std::string render_usage(const Level& level, const Style& style);

// The candidate most similar to `typed` (Jaro similarity above 0.7), if any;
// never `typed` itself, which is no suggestion.
std::optional<std::string> closest(std::string_view typed, const std::vector<std::string>& candidates);

constexpr std::string_view kHelpCommandAbout = "Print this message or the help of the given subcommand(s)";
constexpr std::string_view kHelpCommandArgumentHelp = "Print help for the subcommand(s)";

}  // namespace orvane::args::detail
