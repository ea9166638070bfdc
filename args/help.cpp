// Help and usage texts.
//
// Layout: the about text, a "Usage:" line, then "Commands:", "Arguments:" and
// "Options:" sections in declaration order. Each entry shows its names with
// the value name in angle brackets and its help followed by "[default: X]",
// "[aliases: ...]" and "[possible values: a, b]". When an entry would not fit
// in kWidth columns, or the long form shows the help of possible values, the
// section puts each help text on its own line below the names instead.
// Help texts are never wrapped, so every text appears in one piece.
#include <algorithm>

#include "args/internal.h"
#include "args/parse.h"
#include "base/text_format.h"

namespace orvane::args {
namespace detail {
namespace {

// Line width used only to decide whether help moves below the names.
constexpr std::size_t kWidth = 100;
// Indent of help and value lines when they sit below the names.
constexpr std::size_t kNextLineIndent = 10;

struct Entry {
  // Plain names are measured for alignment, since the styled form also carries colour bytes.
  std::string names;  // plain text
  StyledText styled_names;
  std::string help;
  std::vector<StyledText> value_lines;  // "- name: help" lines of the long form
};

// A global is inherited unless sub declares an arg with the same id, in which case sub's own arg
// is used instead.
bool accepts_global(const Command& sub, const Arg& global) { return sub.find_arg(global.id()) == nullptr; }

StyledText option_names(const Arg& arg, const Style& style, bool styled) {
  const StyledText b = styled ? style.bold() : StyledText();
  const StyledText r = styled ? style.reset() : StyledText();
  StyledText out;
  if (arg.kind() == ArgKind::Positional) return b + arg.display() + r;
  if (arg.get_short() != 0) {
    out += b + "-" + std::string(1, arg.get_short()) + r;
    out += arg.get_long().empty() ? "" : ", ";
  } else {
    // Four spaces take the width of "-x, " so long names line up whether or not an arg has a short
    // name.
    out += "    ";
  }
  if (!arg.get_long().empty()) out += b + "--" + arg.get_long() + r;
  // Only options show a value name: [<NAME>] for an optional value, <NAME> otherwise, with ...
  // when repeatable; switches show names only.
  if (arg.kind() == ArgKind::Option) {
    if (arg.get_optional_value()) {
      out += " [<" + arg.get_value_name() + ">]";
    } else {
      out += " <" + arg.get_value_name() + ">";
    }
    if (arg.is_repeatable()) out += "...";
  }
  return out;
}

bool values_have_help(const Arg& arg) {
  for (const PossibleValue& v : arg.get_parser().possible_values())
    if (!v.get_help().empty()) return true;
  return false;
}

Entry arg_entry(const Arg& arg, bool long_form, const Style& style) {
  Entry e;
  e.names = option_names(arg, style, false).text;
  e.styled_names = option_names(arg, style, true);
  e.help = long_form && !arg.get_long_help().empty() ? arg.get_long_help() : arg.get_help();
  auto append = [&e](const std::string& part) {
    if (!e.help.empty()) e.help += ' ';
    e.help += part;
  };
  // Switches never show a default; the extra parts join the help with single spaces in the order
  // default, aliases, possible values.
  if (arg.get_default() && arg.kind() != ArgKind::Switch) append("[default: " + *arg.get_default() + "]");
  std::string visible;
  for (const Arg::Alias& a : arg.aliases())
    if (a.visible) visible += (visible.empty() ? "--" : ", --") + a.name;
  for (const Arg::ShortAlias& a : arg.short_aliases())
    if (a.visible) visible += (visible.empty() ? "-" : ", -") + std::string(1, a.name);
  if (!visible.empty()) append("[aliases: " + visible + "]");
  const auto& values = arg.get_parser().possible_values();
  if (!values.empty()) {
    // The long form lists values on their own lines only when some value has help; otherwise they
    // stay inline, such as [possible values: a, b].
    if (long_form && values_have_help(arg)) {
      std::size_t name_width = 0;
      for (const PossibleValue& v : values) name_width = std::max(name_width, base::char_count(v.name()));
      e.value_lines.emplace_back("Possible values:");
      for (const PossibleValue& v : values) {
        StyledText line = "- " + style.bold() + v.name() + style.reset();
        if (!v.get_help().empty()) {
          // Pads every help to the longest name: with fast and slower the width is 6, so fast gets
          // three spaces after its colon and slower one.
          line += base::concat({":", std::string(name_width - base::char_count(v.name()) + 1, ' '), v.get_help()});
        }
        e.value_lines.push_back(line);
      }
    } else {
      std::string list;
      for (const PossibleValue& v : values) list += (list.empty() ? "" : ", ") + v.name();
      append("[possible values: " + list + "]");
    }
  }
  return e;
}

void render_section(StyledText& out, const std::string& title, const std::vector<Entry>& entries,
                    bool allow_next_line, bool force_next_line, const Style& style) {
  if (entries.empty()) return;
  out += style.header() + title + style.reset() + "\n";
  std::size_t width = 0;
  for (const Entry& e : entries) width = std::max(width, base::char_count(e.names));
  // Help goes below the names when the names take a large share of the line
  // and some help text does not fit beside them.
  bool next_line = force_next_line;
  // taken is the widest names plus 12 columns; the rule fires only when it exceeds 40 of the 100
  // columns and some help is longer than what remains, so names 30 wide give taken 42 and move
  // help longer than 58 characters.
  const std::size_t taken = width + 12;
  for (const Entry& e : entries) {
    if (!e.value_lines.empty()) next_line = true;
    if (taken * 10 > kWidth * 4 && taken <= kWidth && base::char_count(e.help) > kWidth - taken) next_line = true;
  }
  // With allow_next_line false every entry stays on one line, even when forced or when it has
  // value lines.
  next_line = next_line && allow_next_line;
  const std::string indent(kNextLineIndent, ' ');
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    if (next_line) {
      if (i > 0) out += "\n";
      out += "  " + e.styled_names + "\n";
      if (!e.help.empty()) out += indent + e.help + "\n";
      if (!e.value_lines.empty()) {
        if (!e.help.empty()) out += "\n";
        for (const StyledText& line : e.value_lines) out += indent + line + "\n";
      }
    } else {
      out += "  " + e.styled_names;
      // Aligns help two columns past the widest names: widest 14 and own 10 give 6 spaces.
      if (!e.help.empty()) out += std::string(width - base::char_count(e.names) + 2, ' ') + e.help;
      out += "\n";
    }
  }
}

}  // namespace

// Each span of other is shifted by the current text length before the text is appended, so it
// still covers the same bytes afterwards.
StyledText& StyledText::operator+=(const StyledText& other) {
  for (const TextSpan& span : other.colour_sequences) {
    colour_sequences.push_back({text.size() + span.offset, span.length});
  }
  text += other.text;
  return *this;
}

StyledText operator+(StyledText left, std::string_view right) {
  left += right;
  return left;
}

StyledText operator+(StyledText left, const StyledText& right) {
  left += right;
  return left;
}

StyledText operator+(std::string_view left, const StyledText& right) {
  StyledText joined(left);
  joined += right;
  return joined;
}

StyledText Style::sequence(std::string_view bytes) const {
  StyledText styled;
  // With styling off the result is empty, so every bold, header and reset adds nothing to the
  // text.
  if (on) {
    styled.text = bytes;
    styled.colour_sequences.push_back({0, bytes.size()});
  }
  return styled;
}

Level root_level(const Command& root) {
  Level level;
  level.command = &root;
  level.bin_path = root.get_bin_name();
  for (const Arg& a : root.args()) level.args.push_back(&a);
  return level;
}

Level child_level(const Level& parent, const Command& sub) {
  Level level;
  level.command = &sub;
  level.bin_path = parent.bin_path + " " + sub.name();
  for (const Arg& a : sub.args()) level.args.push_back(&a);
  for (const Arg* a : parent.args)
    if (a->is_global() && accepts_global(sub, *a)) level.args.push_back(a);
  return level;
}

// Returns the chain from the root to the named command, or nullopt as soon as a name is not a
// sub-command of the level before it.
std::optional<std::vector<Level>> levels_for_path(const Command& root, const std::vector<std::string>& path) {
  std::vector<Level> levels{root_level(root)};
  for (const std::string& name : path) {
    const Command* sub = levels.back().command->find_subcommand(name);
    if (sub == nullptr) return std::nullopt;
    levels.push_back(child_level(levels.back(), *sub));
  }
  return levels;
}

// First arg in the level with this id, or nullptr when none has it.
const Arg* find_in_level(const Level& level, std::string_view id) {
  for (const Arg* a : level.args)
    if (a->id() == id) return a;
  return nullptr;
}

StyledText render_usage(const Level& level, const Style& style) {
  const Command& cmd = *level.command;
  StyledText out = style.bold() + level.bin_path + style.reset();
  // [OPTIONS] appears when any visible non-positional arg is optional; required ones are spelled
  // out after it, then positionals as <NAME> or [NAME] with ... when repeatable, then <COMMAND> or
  // [COMMAND].
  bool optional_options = false;
  for (const Arg* a : level.args) {
    if (a->kind() == ArgKind::Positional || a->is_hidden()) continue;
    if (!a->is_required()) optional_options = true;
  }
  if (optional_options) out += " [OPTIONS]";
  for (const Arg* a : level.args) {
    if (a->kind() == ArgKind::Positional || !a->is_required()) continue;
    out += " " + style.bold() + a->display() + style.reset();
  }
  for (const Arg* a : level.args) {
    if (a->kind() != ArgKind::Positional) continue;
    std::string name = base::concat({"<", a->get_value_name(), ">"});
    if (!a->is_required()) name = base::concat({"[", a->get_value_name(), "]"});
    if (a->is_repeatable()) name += "...";
    out += " " + name;
  }
  if (!cmd.subcommands().empty()) out += cmd.is_subcommand_required() ? " <COMMAND>" : " [COMMAND]";
  return out;
}

StyledText render_help(const std::vector<Level>& levels, bool long_form, const Style& style) {
  const Level& level = levels.back();
  const Command& cmd = *level.command;
  StyledText out;
  const std::string& about = long_form && !cmd.get_long_about().empty() ? cmd.get_long_about() : cmd.get_about();
  if (!about.empty()) out += about + "\n\n";
  out += style.header() + "Usage:" + style.reset() + " " + render_usage(level, style) + "\n";

  if (!cmd.subcommands().empty()) {
    std::vector<Entry> commands;
    for (const Command& sub : cmd.subcommands())
      commands.push_back({sub.name(), style.bold() + sub.name() + style.reset(), sub.get_about(), {}});
    // help is listed after the real sub-commands, and the Commands section never moves help below
    // the names.
    commands.push_back({"help", style.bold() + "help" + style.reset(), std::string(kHelpCommandAbout), {}});
    out += "\n";
    render_section(out, "Commands:", commands, false, false, style);
  }

  // The long form lays every entry out on two lines when any argument has
  // texts that only the long form shows.
  bool force = false;
  if (long_form)
    for (const Arg* a : level.args)
      if (!a->is_hidden() && (!a->get_long_help().empty() || values_have_help(*a))) force = true;
  std::vector<Entry> positionals;
  std::vector<Entry> options;
  for (const Arg* a : level.args) {
    if (a->is_hidden()) continue;
    (a->kind() == ArgKind::Positional ? positionals : options).push_back(arg_entry(*a, long_form, style));
  }
  // help and version are added after the declared options, so the Options section is never empty
  // and always rendered.
  options.push_back({"-h, --help", style.bold() + "-h" + style.reset() + ", " + style.bold() + "--help" + style.reset(),
                     "Print help", {}});
  if (!cmd.get_version().empty())
    options.push_back({"-V, --version",
                       style.bold() + "-V" + style.reset() + ", " + style.bold() + "--version" + style.reset(),
                       "Print version", {}});
  if (!positionals.empty()) {
    out += "\n";
    render_section(out, "Arguments:", positionals, true, force, style);
  }
  out += "\n";
  render_section(out, "Options:", options, true, force, style);
  return out;
}

StyledText render_help_command_help(const Level& parent, const Style& style) {
  const std::string argument = "[COMMAND]...";
  // Help for the help pseudo-command itself: its about text, a usage line under the parent's path
  // and one Arguments entry.
  StyledText out(std::string(kHelpCommandAbout) + "\n\n");
  out += style.header() + "Usage:" + style.reset() + " " + style.bold() + parent.bin_path + " help" + style.reset() +
         " " + argument + "\n\n";
  render_section(out, "Arguments:",
                 {{argument, style.bold() + argument + style.reset(), std::string(kHelpCommandArgumentHelp), {}}},
                 true, false, style);
  return out;
}

}  // namespace detail

std::string help_text(const Command& root, const std::vector<std::string>& path, bool long_form, bool color) {
  auto levels = detail::levels_for_path(root, path);
  // An unknown sub-command name in path gives an empty string; otherwise only the plain text is
  // returned and the colour spans are dropped.
  if (!levels) return {};
  return detail::render_help(*levels, long_form, detail::Style{color}).text;
}

std::string usage_line(const Command& root, const std::vector<std::string>& path) {
  auto levels = detail::levels_for_path(root, path);
  if (!levels) return {};
  // Rendered with styling off, so the line holds no colour bytes.
  return detail::render_usage(levels->back(), detail::Style{false}).text;
}

}  // namespace orvane::args
