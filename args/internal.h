// Shared by the parser, the help renderer and the completion generators; not
// part of the library's public interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "args/command.h"
#include "args/parse.h"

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

// A text that may hold colour sequences of the parser's own, with where
// they are: Exit::emit writes them past the terminal filter, and the text
// around them, which may quote the user's words, through it.
struct StyledText {
  StyledText() = default;
  explicit StyledText(std::string_view plain) : text(plain) {}

  StyledText& operator+=(std::string_view plain) {
    text += plain;
    return *this;
  }
  StyledText& operator+=(const StyledText& other);

  std::string text;
  std::vector<TextSpan> colour_sequences;
};
StyledText operator+(StyledText left, std::string_view right);
StyledText operator+(StyledText left, const StyledText& right);
StyledText operator+(std::string_view left, const StyledText& right);

// Text styles; empty when colour is off.
struct Style {
  bool on = false;
  StyledText bold() const { return sequence("\x1b[1m"); }
  StyledText header() const { return sequence("\x1b[1m\x1b[4m"); }
  StyledText error() const { return sequence("\x1b[1m\x1b[31m"); }
  StyledText good() const { return sequence("\x1b[32m"); }
  StyledText reset() const { return sequence("\x1b[0m"); }

 private:
  StyledText sequence(std::string_view bytes) const;
};

StyledText render_help(const std::vector<Level>& levels, bool long_form, const Style& style);
// The help of the implicit `help` command below `parent` (`tool help help`).
StyledText render_help_command_help(const Level& parent, const Style& style);
// Without the "Usage: " prefix.
StyledText render_usage(const Level& level, const Style& style);

// The exit that prints `text` with its colours.
Exit styled_exit(ExitKind kind, StyledText text, bool to_stderr, int status);

// The candidate most similar to `typed` (Jaro similarity above 0.7), if any;
// never `typed` itself, which is no suggestion.
std::optional<std::string> closest(std::string_view typed, const std::vector<std::string>& candidates);

constexpr std::string_view kHelpCommandAbout = "Print this message or the help of the given subcommand(s)";
constexpr std::string_view kHelpCommandArgumentHelp = "Print help for the subcommand(s)";

}  // namespace orvane::args::detail
