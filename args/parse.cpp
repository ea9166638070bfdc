// The parser: walks the words once, level by level, recording typed values;
// then shares global values across the levels, fills defaults and checks the
// relations. Value errors and unknown words are reported at the word where
// they occur; help and version end the walk where they are met.
#include "args/parse.h"

#include <unistd.h>

#include <cstdlib>

#include "args/internal.h"
#include "base/std_streams.h"
#include "base/unicode_text.h"

namespace orvane::args {
namespace {

using base::to_utf8_lossy;
using detail::Level;
using detail::Style;
using detail::StyledText;

// Ends every error text built by error and error_exit.
constexpr std::string_view kMoreInfo = "For more information, try '--help'.\n";

// Tracks the parse progress of one level: the arguments it accepts, what was recorded there, and
// how many positional words it has consumed. next_positional uses that count to pick the next
// positional.
struct LevelState {
  Level level;
  Matches matches;
  std::size_t positionals_taken = 0;
};

// Holds one parse. states_ grows by one LevelState per sub-command entered, so states_.back() is
// the level that new words belong to. words_ is a reference, so the caller's vector must outlive
// the parser.
class Parser {
 public:
  Parser(const Command& root, const std::vector<std::string>& words, const ParseSettings& settings)
      : root_(root), words_(words), settings_(settings) {}

  base::Result<Matches, Exit> run();

 private:
  // Error rendering.
  Exit error(const std::string& message, const std::string& tip, bool with_usage) const;
  Exit unexpected_argument(std::string_view word, std::string tip) const;
  Exit value_error(const Arg& arg, std::string_view raw, const ValueError& e) const;
  Exit help_exit(const std::vector<Level>& levels, bool long_form, bool as_error) const;

  // Both refer to the innermost level; run pushes the root state first, so states_ is never empty
  // when these are called.
  const Level& level() const { return states_.back().level; }
  Matches& matches() { return states_.back().matches; }
  std::vector<Level> levels() const;

  const Arg* find_long(std::string_view name) const;
  const Arg* find_short(char c) const;
  const Arg* next_positional() const;
  bool is_known_option_word(std::string_view word) const;

  // Records one value (or a switch) typed for `arg` at word `index`.
  std::optional<Exit> record(const Arg& arg, std::optional<std::string_view> raw, std::size_t index);
  // Takes the value of an option that has none attached, from the next word.
  std::optional<Exit> take_value(const Arg& arg, std::size_t& i);
  std::optional<Exit> parse_long(std::size_t& i);
  std::optional<Exit> parse_short(std::size_t& i);
  std::optional<Exit> parse_help_command(std::size_t i);
  std::optional<Exit> enter(const Command& sub, std::size_t i);

  void share_globals();
  std::optional<Exit> fill_defaults(LevelState& state);
  std::optional<Exit> validate(const LevelState& state) const;

  const Command& root_;
  const std::vector<std::string>& words_;
  ParseSettings settings_;
  std::vector<LevelState> states_;
};

// Copies the level of every state, so help can render the full path from the root to the current
// sub-command.
std::vector<Level> Parser::levels() const {
  std::vector<Level> out;
  for (const LevelState& s : states_) out.push_back(s.level);
  return out;
}

// Colour is judged for stderr, where the text goes, and the exit status is 2. The parser's colour
// sequences are tracked apart from the text, which may quote the user's words.
Exit Parser::error(const std::string& message, const std::string& tip, bool with_usage) const {
  Style style{use_color(settings_.color, true)};
  StyledText text = style.error() + "error:" + style.reset() + " " + message + "\n";
  if (!tip.empty()) text += "\n  " + style.good() + "tip:" + style.reset() + " " + tip + "\n";
  if (with_usage)
    text += "\n" + style.header() + "Usage:" + style.reset() + " " + detail::render_usage(level(), style) + "\n";
  text += "\n";
  text += kMoreInfo;
  return detail::styled_exit(ExitKind::Error, std::move(text), true, 2);
}

Exit Parser::unexpected_argument(std::string_view word, std::string tip) const {
  return error("unexpected argument '" + std::string(word) + "' found", tip, true);
}

// Builds one of three messages. Invalid UTF-8 names the argument. A validation failure shows the
// validator's message and the argument id. Any other failure shows the word, followed by either
// the possible values with a near-spelling tip or the value parser's own message.
Exit Parser::value_error(const Arg& arg, std::string_view raw, const ValueError& e) const {
  switch (e.kind) {
    case ValueError::Kind::InvalidUtf8:
      return error("invalid UTF-8 was detected in the value of '" + arg.display() + "'", {}, true);
    case ValueError::Kind::Validation:
      return error("invalid value '" + e.message + "' for '" + arg.id() + "'", {}, false);
    case ValueError::Kind::Invalid:
      break;
  }
  // The word is shown as text: each ill-formed UTF-8 sequence as U+FFFD.
  const std::string shown = to_utf8_lossy(raw);
  const auto& values = arg.get_parser().possible_values();
  if (!values.empty()) {
    std::string list;
    std::vector<std::string> names;
    for (const PossibleValue& v : values) {
      list += (list.empty() ? "" : ", ") + v.name();
      names.push_back(v.name());
    }
    std::string message =
        "invalid value '" + shown + "' for '" + arg.display() + "'\n  [possible values: " + list + "]";
    std::string tip;
    // For example, 'metrc' against the values metric and imperial scores (1 + 5/6 + 1) / 3 ≈ 0.94
    // with metric, so the tip names 'metric'.
    if (auto near = detail::closest(shown, names)) tip = "a similar value exists: '" + *near + "'";
    return error(message, tip, false);
  }
  std::string message = "invalid value '" + shown + "' for '" + arg.display() + "'";
  if (!e.message.empty()) message += ": " + e.message;
  return error(message, {}, false);
}

// Help the user asked for goes to stdout with status 0. Help shown in place of missing arguments
// goes to stderr with status 2. Colour is judged for the stream that is used.
Exit Parser::help_exit(const std::vector<Level>& levels, bool long_form, bool as_error) const {
  Style style{use_color(settings_.color, as_error)};
  StyledText text = detail::render_help(levels, long_form, style);
  if (as_error) return detail::styled_exit(ExitKind::HelpOnError, std::move(text), true, 2);
  return detail::styled_exit(ExitKind::Help, std::move(text), false, 0);
}

// Searches only the current level's args, which include the inherited globals. Positionals are
// skipped, so their names never match an option word.
const Arg* Parser::find_long(std::string_view name) const {
  for (const Arg* a : level().args)
    if (a->kind() != ArgKind::Positional && a->has_long(name)) return a;
  return nullptr;
}

const Arg* Parser::find_short(char c) const {
  for (const Arg* a : level().args)
    if (a->kind() != ArgKind::Positional && a->has_short(c)) return a;
  return nullptr;
}

// Returns the positional whose index among the level's positionals equals positionals_taken, in
// declaration order. For example, with positionals SRC and DEST and two words already taken, no
// index matches, so DEST is returned only if it is repeatable; otherwise the result is null.
const Arg* Parser::next_positional() const {
  std::size_t n = 0;
  const Arg* last = nullptr;
  for (const Arg* a : level().args) {
    if (a->kind() != ArgKind::Positional) continue;
    if (n == states_.back().positionals_taken) return a;
    last = a;
    ++n;
  }
  // A repeatable last positional takes every further word.
  if (last != nullptr && last->is_repeatable()) return last;
  return nullptr;
}

// take_value uses this to tell a value that only starts with '-' from a real option word. '--',
// any long name or short letter this level accepts, and the built-in help and version count as
// options. For a short word only its first letter is checked.
bool Parser::is_known_option_word(std::string_view word) const {
  if (word == "--") return true;
  if (word.starts_with("--")) {
    std::string_view name = word.substr(2);
    name = name.substr(0, name.find('='));
    return find_long(name) != nullptr || name == "help" || (name == "version" && !level().command->get_version().empty());
  }
  if (word.size() < 2) return false;
  const char c = word[1];
  return find_short(c) != nullptr || c == 'h' || (c == 'V' && !level().command->get_version().empty());
}

// A second occurrence is refused unless the argument is repeatable or positional. With no raw
// word, the switch value true is stored. The value is appended only after it parses, so a failed
// word records nothing.
std::optional<Exit> Parser::record(const Arg& arg, std::optional<std::string_view> raw, std::size_t index) {
  ArgValues& entry = matches().entry(arg.id());
  const bool repeat = entry.source == ValueSource::CommandLine && !entry.indices.empty();
  if (repeat && !(arg.is_repeatable() || arg.kind() == ArgKind::Positional))
    return error("the argument '" + arg.display() + "' cannot be used multiple times", {}, true);
  Value value = true;
  std::string text = "true";
  if (raw) {
    auto parsed = arg.get_parser().parse(*raw);
    if (!parsed) return value_error(arg, *raw, parsed.error());
    value = std::move(*parsed);
    text = std::string(*raw);
  }
  entry.source = ValueSource::CommandLine;
  entry.values.push_back(std::move(value));
  entry.raw.push_back(std::move(text));
  entry.indices.push_back(index);
  return std::nullopt;
}

// Decides where an option's value comes from when none is attached. With an optional value, a next
// word that does not look like an option is taken; otherwise the declared optional value is
// recorded. Otherwise the next word is taken unless it looks like an option and hyphen values are
// off. An unknown hyphen word gets a '--name=word' tip, and a missing value lists the possible
// values.
std::optional<Exit> Parser::take_value(const Arg& arg, std::size_t& i) {
  // The recorded index is the option's own position, even when the value comes from the next word.
  const std::size_t option_index = i;
  const bool has_next = i + 1 < words_.size();
  const std::string_view next = has_next ? std::string_view(words_[i + 1]) : std::string_view();
  // A lone '-' does not look like an option, so it can be taken as a value.
  const bool looks_like_option = next.size() > 1 && next.front() == '-';
  if (arg.get_optional_value()) {
    if (has_next && !looks_like_option) {
      ++i;
      return record(arg, next, option_index);
    }
    return record(arg, std::string_view(*arg.get_optional_value()), option_index);
  }
  if (has_next && (!looks_like_option || arg.allows_hyphen_values())) {
    ++i;
    return record(arg, next, option_index);
  }
  if (has_next && !is_known_option_word(next)) {
    std::string tip;
    if (!arg.get_long().empty()) {
      tip = "to pass '" + std::string(next) + "' as a value, use '--" + arg.get_long() + "=" + std::string(next) + "'";
    }
    return unexpected_argument(next, tip);
  }
  std::string message = "a value is required for '" + arg.display() + "' but none was supplied";
  const auto& values = arg.get_parser().possible_values();
  if (!values.empty()) {
    std::string list;
    for (const PossibleValue& v : values) list += (list.empty() ? "" : ", ") + v.name();
    message += "\n  [possible values: " + list + "]";
  }
  return error(message, {}, true);
}

// Splits at the first '=': '--out=a=b' gives the name 'out' and the value 'a=b'. The built-in help
// and version are consulted only when no declared argument has the name, so a declared argument
// called help takes precedence.
std::optional<Exit> Parser::parse_long(std::size_t& i) {
  const std::string_view word = words_[i];
  std::string_view name = word.substr(2);
  std::optional<std::string_view> attached;
  if (std::size_t eq = name.find('='); eq != std::string_view::npos) {
    attached = name.substr(eq + 1);
    name = name.substr(0, eq);
  }
  const Arg* arg = find_long(name);
  if (arg == nullptr) {
    if (name == "help") return help_exit(levels(), true, false);
    if (name == "version" && !level().command->get_version().empty()) {
      return Exit{ExitKind::Version, level().bin_path + " " + level().command->get_version() + "\n", false, 0};
    }
    // Suggestions come from visible long names and visible aliases, plus help, and version when
    // the command has one.
    std::vector<std::string> candidates;
    for (const Arg* a : level().args) {
      if (a->is_hidden() || a->kind() == ArgKind::Positional) continue;
      if (!a->get_long().empty()) candidates.push_back(a->get_long());
      for (const Arg::Alias& alias : a->aliases())
        if (alias.visible) candidates.push_back(alias.name);
    }
    candidates.push_back("help");
    if (!level().command->get_version().empty()) candidates.push_back("version");
    std::string tip;
    if (auto near = detail::closest(name, candidates)) tip = "a similar argument exists: '--" + *near + "'";
    // With an attached value, only the '--name' part is quoted, so the value stays out of the
    // message.
    return unexpected_argument(attached ? word.substr(0, word.find('=')) : word, tip);
  }
  if (!arg->takes_value()) {
    if (attached) {
      return error("unexpected value '" + std::string(*attached) + "' for '" + arg->display() +
                       "' found; no more were expected",
                   {}, true);
    }
    return record(*arg, std::nullopt, i);
  }
  if (attached) return record(*arg, *attached, i);
  return take_value(*arg, i);
}

// Walks a cluster letter by letter. Switch letters are recorded and the walk goes on. The first
// letter that takes a value consumes the rest of the word as that value, with one leading '='
// removed. '-vofile' gives v as a switch and o the value 'file'; '-o=' gives o the empty value.
std::optional<Exit> Parser::parse_short(std::size_t& i) {
  const std::string_view word = words_[i];
  for (std::size_t j = 1; j < word.size(); ++j) {
    const char c = word[j];
    const Arg* arg = find_short(c);
    if (arg == nullptr) {
      if (c == 'h') return help_exit(levels(), false, false);
      if (c == 'V' && !level().command->get_version().empty()) {
        return Exit{ExitKind::Version, level().bin_path + " " + level().command->get_version() + "\n", false, 0};
      }
      // A whole word such as "-1" is named as typed; a letter inside a
      // cluster is named alone.
      return unexpected_argument(j == 1 ? word : "-" + std::string(1, c), {});
    }
    if (!arg->takes_value()) {
      if (auto e = record(*arg, std::nullopt, i)) return e;
      continue;
    }
    std::string_view rest = word.substr(j + 1);
    if (!rest.empty() && rest.front() == '=') rest.remove_prefix(1);
    // The second test catches '-o=': the '=' alone means an empty value, not a value taken from
    // the next word.
    if (!rest.empty() || j + 1 < word.size()) return record(*arg, rest, i);
    return take_value(*arg, i);
  }
  return std::nullopt;
}

// Handles 'help a b': each further word must be a sub-command of the previous one, and together
// they build the path of levels whose help is printed. Every path returns an exit, either the help
// or an error.
std::optional<Exit> Parser::parse_help_command(std::size_t i) {
  std::vector<Level> path = levels();
  for (std::size_t k = i + 1; k < words_.size(); ++k) {
    const Command& current = *path.back().command;
    // `help help`: the help of the implicit help command itself, which takes
    // no sub-command of its own.
    if (words_[k] == "help" && !current.subcommands().empty() && current.find_subcommand("help") == nullptr) {
      if (k + 1 < words_.size()) return error("unrecognized subcommand '" + words_[k + 1] + "'", {}, true);
      Style style{use_color(settings_.color, false)};
      return detail::styled_exit(ExitKind::Help, detail::render_help_command_help(path.back(), style), false, 0);
    }
    const Command* sub = current.find_subcommand(words_[k]);
    if (sub == nullptr) {
      std::vector<std::string> names;
      for (const Command& s : path.back().command->subcommands()) names.push_back(s.name());
      std::string tip;
      if (auto near = detail::closest(words_[k], names)) tip = "a similar subcommand exists: '" + *near + "'";
      return error("unrecognized subcommand '" + words_[k] + "'", tip, true);
    }
    path.push_back(detail::child_level(path.back(), *sub));
  }
  return help_exit(path, true, false);
}

// Pushes the new level, so later words are matched against the sub-command's arguments. If the
// sub-command requires arguments or else help and this is the last word, its help is returned as
// an error.
std::optional<Exit> Parser::enter(const Command& sub, std::size_t i) {
  LevelState state;
  state.level = detail::child_level(level(), sub);
  states_.push_back(std::move(state));
  if (sub.is_arg_required_else_help() && i + 1 >= words_.size()) return help_exit(levels(), false, true);
  return std::nullopt;
}

// For each global declared at level k, the value typed at the deepest level that accepts it is
// copied into every level from k down that accepts it, overwriting what was recorded there. So
// '-v' typed after 'tool sub' also appears in the root's matches.
void Parser::share_globals() {
  for (std::size_t k = 0; k < states_.size(); ++k) {
    for (const Arg& arg : states_[k].level.command->args()) {
      if (!arg.is_global()) continue;
      // The deepest level at which the id was typed wins.
      std::optional<ArgValues> typed;
      for (std::size_t j = states_.size(); j-- > k;) {
        if (detail::find_in_level(states_[j].level, arg.id()) == nullptr) continue;
        if (states_[j].matches.is_present(arg.id())) {
          typed = *states_[j].matches.find(arg.id());
          break;
        }
      }
      if (!typed) continue;
      for (std::size_t j = k; j < states_.size(); ++j)
        if (detail::find_in_level(states_[j].level, arg.id()) != nullptr) states_[j].matches.entry(arg.id()) = *typed;
    }
  }
}

// Runs after share_globals, so a shared global is not defaulted. A switch with nothing recorded
// gets false. Any other argument gets its default text, parsed like a typed word but kept as
// Default with no indices. A default that fails to parse is reported as a value error.
std::optional<Exit> Parser::fill_defaults(LevelState& state) {
  for (const Arg* arg : state.level.args) {
    if (state.matches.contains(arg->id())) continue;
    if (arg->kind() == ArgKind::Switch) {
      ArgValues& entry = state.matches.entry(arg->id());
      entry.values.push_back(false);
      entry.raw.push_back("false");
      continue;
    }
    if (!arg->get_default()) continue;
    auto parsed = arg->get_parser().parse(*arg->get_default());
    if (!parsed) return value_error(*arg, *arg->get_default(), parsed.error());
    ArgValues& entry = state.matches.entry(arg->id());
    entry.values.push_back(std::move(*parsed));
    entry.raw.push_back(*arg->get_default());
  }
  return std::nullopt;
}

// Checks one level. First come conflicts declared on either side, then single-choice groups with
// two typed members. Then every missing required argument, unmet requirement and empty required
// group is collected into one message. Conflicts and requirements count only typed values, but a
// default does satisfy is_required.
std::optional<Exit> Parser::validate(const LevelState& state) const {
  const Level& lv = state.level;
  const Matches& m = state.matches;
  auto display_of = [&lv](const std::string& id) {
    const Arg* a = detail::find_in_level(lv, id);
    return a != nullptr ? a->display() : id;
  };
  // Conflicts, in either direction.
  for (const Arg* arg : lv.args) {
    if (!m.is_present(arg->id())) continue;
    for (const std::string& other : arg->get_conflicts()) {
      if (m.is_present(other))
        return error("the argument '" + arg->display() + "' cannot be used with '" + display_of(other) + "'", {}, true);
    }
    // Catches a conflict declared only on the other argument, and still names the typed argument
    // first.
    for (const Arg* other : lv.args) {
      if (other == arg || !m.is_present(other->id())) continue;
      for (const std::string& id : other->get_conflicts())
        if (id == arg->id())
          return error("the argument '" + arg->display() + "' cannot be used with '" + other->display() + "'", {},
                       true);
    }
  }
  for (const ArgGroup& group : lv.command->groups()) {
    if (group.is_multiple()) continue;
    // The first typed member, in declaration order, is reported against the next typed one.
    const std::string* first = nullptr;
    for (const std::string& id : group.get_members()) {
      if (!m.is_present(id)) continue;
      if (first != nullptr)
        return error("the argument '" + display_of(*first) + "' cannot be used with '" + display_of(id) + "'", {},
                     true);
      first = &id;
    }
  }
  // Missing required arguments, requirements of typed arguments, required groups.
  std::vector<std::string> missing;
  // Keeps each missing name once, in the order it was found, since one name can be both required
  // and required by another argument.
  auto add_missing = [&missing](std::string text) {
    for (const std::string& m2 : missing)
      if (m2 == text) return;
    missing.push_back(std::move(text));
  };
  for (const Arg* arg : lv.args)
    if (arg->is_required() && !m.contains(arg->id())) add_missing(arg->display());
  for (const Arg* arg : lv.args) {
    if (!m.is_present(arg->id())) continue;
    for (const std::string& id : arg->get_requires())
      if (!m.is_present(id)) add_missing(display_of(id));
  }
  for (const ArgGroup& group : lv.command->groups()) {
    if (!group.is_required()) continue;
    bool any = false;
    std::string names;
    for (const std::string& id : group.get_members()) {
      any = any || m.is_present(id);
      names += (names.empty() ? "" : "|") + display_of(id);
    }
    // For a group whose members display as a and b with neither typed, this adds '<a|b>'.
    if (!any) add_missing("<" + names + ">");
  }
  if (!missing.empty()) {
    std::string message = "the following required arguments were not provided:";
    for (const std::string& name : missing) message += "\n  " + name;
    return error(message, {}, true);
  }
  return std::nullopt;
}

// Walks the words once. '--' switches to positional-only mode. Longer '--' words are long options,
// and other words of at least two characters starting with '-' are short clusters. A lone '-'
// falls through as a plain word. A plain word first tries the sub-commands, then the next
// positional.
base::Result<Matches, Exit> Parser::run() {
  states_.push_back(LevelState{detail::root_level(root_), {}, 0});
  if (root_.is_arg_required_else_help() && words_.empty()) return base::Err(help_exit(levels(), false, true));

  bool only_positionals = false;
  for (std::size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    if (!only_positionals && word == "--") {
      only_positionals = true;
      continue;
    }
    if (!only_positionals && word.size() > 2 && word.starts_with("--")) {
      if (auto e = parse_long(i)) return base::Err(std::move(*e));
      continue;
    }
    if (!only_positionals && word.size() > 1 && word.front() == '-') {
      if (auto e = parse_short(i)) return base::Err(std::move(*e));
      continue;
    }
    const Command& cmd = *level().command;
    if (!only_positionals && !cmd.subcommands().empty()) {
      // parse_help_command returns an exit on every path, so the optional is always engaged here.
      if (word == "help" && cmd.find_subcommand("help") == nullptr) return base::Err(*parse_help_command(i));
      if (const Command* sub = cmd.find_subcommand(word)) {
        if (auto e = enter(*sub, i)) return base::Err(std::move(*e));
        continue;
      }
    }
    // Once no positional is left, the word is an error: a misspelt sub-command when the command
    // has sub-commands, with 'help' among the suggestions, and otherwise an unexpected argument.
    if (const Arg* pos = next_positional()) {
      if (auto e = record(*pos, std::string_view(word), i)) return base::Err(std::move(*e));
      ++states_.back().positionals_taken;
      continue;
    }
    if (!cmd.subcommands().empty()) {
      std::vector<std::string> names;
      for (const Command& s : cmd.subcommands()) names.push_back(s.name());
      names.push_back("help");
      std::string tip;
      if (auto near = detail::closest(word, names)) tip = "a similar subcommand exists: '" + *near + "'";
      return base::Err(error("unrecognized subcommand '" + word + "'", tip, true));
    }
    return base::Err(unexpected_argument(word, {}));
  }

  // Only the deepest level is checked for a required sub-command, since each shallower level had
  // its sub-command entered.
  const Command& last = *level().command;
  if (last.is_subcommand_required() && !last.subcommands().empty()) {
    std::string list;
    for (const Command& s : last.subcommands()) list += (list.empty() ? "" : ", ") + s.name();
    list += ", help";
    return base::Err(error(
        "'" + level().bin_path + "' requires a subcommand but one was not provided\n  [subcommands: " + list + "]", {},
        true));
  }

  // The order matters. Globals are shared before defaults are filled, so a typed global is not
  // replaced by a default, and validation runs on the completed matches.
  share_globals();
  for (LevelState& state : states_)
    if (auto e = fill_defaults(state)) return base::Err(std::move(*e));
  // The innermost level is checked first: its errors are the ones the user
  // is working on.
  for (std::size_t k = states_.size(); k-- > 0;) {
    if (auto e = validate(states_[k])) {
      states_.resize(k + 1);
      return base::Err(std::move(*e));
    }
  }

  // Nests the levels from the inside out: each parent takes its child as the sub-command, under
  // the child command's name, until only the root Matches is left.
  Matches result = std::move(states_.back().matches);
  for (std::size_t k = states_.size() - 1; k-- > 0;) {
    Matches parent = std::move(states_[k].matches);
    parent.set_subcommand(states_[k + 1].level.command->name(), std::move(result));
    result = std::move(parent);
  }
  return result;
}

}  // namespace

namespace detail {

Exit styled_exit(ExitKind kind, StyledText text, bool to_stderr, int status) {
  return Exit{kind, std::move(text.text), to_stderr, status, std::move(text.colour_sequences)};
}

}  // namespace detail

// Writes the text between colour sequences through the stream's terminal filter and each recorded
// sequence through base::unfiltered. The spans are assumed sorted by offset and non-overlapping,
// since each run starts where the previous span ended.
int Exit::emit() const {
  // Help and version go through the program's standard output, which keeps
  // the reason of a failed write for the caller to report.
  std::ostream& stream = to_stderr ? base::standard_error() : base::standard_output();
  const std::string_view all(text);
  std::size_t written = 0;
  for (const TextSpan& sequence : colour_sequences) {
    stream << all.substr(written, sequence.offset - written)
           << base::unfiltered(all.substr(sequence.offset, sequence.length));
    written = sequence.offset + sequence.length;
  }
  stream << all.substr(written);
  stream.flush();
  return status;
}

// A non-empty NO_COLOR, or TERM equal to 'dumb', asks for plain output; an empty NO_COLOR is
// ignored.
bool plain_output_requested() {
  const char* no_color = std::getenv("NO_COLOR");
  if (no_color != nullptr && no_color[0] != '\0') return true;
  const char* term = std::getenv("TERM");
  return term != nullptr && std::string_view(term) == "dumb";
}

// Always and Never decide outright. Otherwise colour is used only when the environment allows it
// and the stream the text goes to is a terminal.
bool use_color(ColorChoice choice, bool to_stderr) {
  if (choice == ColorChoice::Always) return true;
  if (choice == ColorChoice::Never) return false;
  if (plain_output_requested()) return false;
  return isatty(to_stderr ? STDERR_FILENO : STDOUT_FILENO) != 0;
}

base::Result<Matches, Exit> parse(const Command& root, const std::vector<std::string>& args,
                                  const ParseSettings& settings) {
  return Parser(root, args, settings).run();
}

// Skips argv[0], the program name, so word 0 is the first argument, as ArgValues::indices expects.
base::Result<Matches, Exit> parse(const Command& root, int argc, const char* const* argv,
                                  const ParseSettings& settings) {
  std::vector<std::string> args;
  if (argc > 1) args.reserve(static_cast<std::size_t>(argc - 1));
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  return parse(root, args, settings);
}

// Used for errors found after parsing. The usage shown is that of the command at the end of path,
// or of the root when path does not name a chain of sub-commands.
Exit error_exit(const Command& root, std::string_view message, const std::vector<std::string>& path,
                const ParseSettings& settings) {
  detail::Style style{use_color(settings.color, true)};
  auto levels = detail::levels_for_path(root, path);
  const detail::Level level = levels ? levels->back() : detail::root_level(root);
  detail::StyledText text = style.error() + "error:" + style.reset() + " " + message + "\n\n" + style.header() +
                            "Usage:" + style.reset() + " " + detail::render_usage(level, style) + "\n\n" + kMoreInfo;
  return detail::styled_exit(ExitKind::Error, std::move(text), true, 2);
}

}  // namespace orvane::args
