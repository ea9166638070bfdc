// The zsh completion script: nested _arguments calls, one per command, with a
// state per level that has sub-commands, and a _describe helper listing the
// sub-commands of each such level.
#include <algorithm>
#include <string_view>

#include "args/completion_model.h"
#include "base/text_format.h"

namespace orvane::args::detail {
namespace {

// Inside a single-quoted shell word.
std::string sq(const std::string& text) {
  // Adds no quotes of its own: each ' becomes '\'' (close, escaped quote, reopen) so the text can
  // sit inside a single-quoted word, as in it'\''s.
  std::string out;
  for (char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out;
}

// The explanation inside "[...]" of an option description, or a message after ':'.
std::string spec_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Backslashes, brackets and colons are escaped so they are not read as the end of the [...]
    // text or as a field separator; newlines become spaces.
    if (c == '\\' || c == '[' || c == ']' || c == ':') out += '\\';
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

// A word of a "(a b c)" list or a "((a\:desc))" list.
std::string list_word(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Characters in this set are escaped so a value or name stays one word of the list and a ':'
    // is not taken as the start of its description.
    if (std::string_view(" \t\\'\"`$()[]{}:;&|<>*?#~").find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

// A description inside double quotes within a "((...))" list.
std::string list_help(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\' || c == '$' || c == '`') out += '\\';
    out += c == '\n' ? ' ' : c;
  }
  return out;
}

// Listed values win over path hints; when any value has help every value gets a description, so
// fast (help Quick) and slow give ((fast\:"Quick" slow\:"")), and without any help (fast slow).
std::string action_of(const std::vector<const PossibleValue*>& values, bool files, bool dirs) {
  if (!values.empty()) {
    bool any_help = false;
    for (const PossibleValue* v : values) any_help = any_help || !v->get_help().empty();
    std::string out = any_help ? "((" : "(";
    bool first = true;
    for (const PossibleValue* v : values) {
      if (!first) out += ' ';
      first = false;
      out += list_word(v->name());
      if (any_help) out += "\\:\"" + list_help(v->get_help()) + "\"";
    }
    return out + (any_help ? "))" : ")");
  }
  if (dirs) return "_files -/";
  if (files) return "_files";
  // A single space tells _arguments to show the message but offer no candidates.
  return " ";
}

// Prefixes an underscore to the path joined with __, so (tool, {a, b}) gives _tool__a__b.
std::string function_stem(const std::string& bin, const std::vector<std::string>& path) {
  return base::concat({"_", join_path(bin, path, "__")});
}

void option_specs(std::string& s, const CompletionOption& o) {
  // Every spelling of a once-only option excludes the others.
  std::string exclusion;
  // Only a once-only option with more than one spelling gets an exclusion list, such as (-o --out)
  // for -o and --out, so the other spellings are dropped once one is used.
  if (!o.repeatable && o.shorts.size() + o.longs.size() > 1) {
    std::string names;
    for (char c : o.shorts) names += (names.empty() ? "-" : " -") + std::string(1, c);
    for (const std::string& l : o.longs) names += (names.empty() ? "--" : " --") + l;
    exclusion = "(" + names + ")";
  }
  const std::string star = o.repeatable ? "*" : "";
  const std::string help = base::concat({"[", sq(spec_text(o.help)), "]"});
  std::string value;
  if (o.takes_value) {
    // The value part is message then action; a leading :: marks the value as optional.
    value = std::string(o.optional_value ? "::" : ":") + sq(spec_text(o.value_name)) + ":" +
            sq(action_of(o.values, o.files, o.dirs));
  }
  for (char c : o.shorts) {
    // -o+ lets a required value follow in the same or the next word, -o- makes an optional value
    // attach only to the same word, and --out= and --out=- are the long forms of these.
    std::string name = std::string{'-', c} + (o.takes_value ? (o.optional_value ? "-" : "+") : "");
    s += base::concat({"'", sq(exclusion), star, name, help, value, "' \\\n"});
  }
  for (const std::string& l : o.longs) {
    std::string name = "--" + l + (o.takes_value ? (o.optional_value ? "=-" : "=") : "");
    s += base::concat({"'", sq(exclusion), star, name, help, value, "' \\\n"});
  }
}

void level_body(std::string& s, const std::vector<CompletionLevel>& levels, std::size_t index, const std::string& bin,
                int depth);

// The _arguments call of one level and, when it has sub-commands, the
// dispatch on the chosen one.
void level_body(std::string& s, const std::vector<CompletionLevel>& levels, std::size_t index, const std::string& bin,
                int depth) {
  const CompletionLevel& level = levels[index];
  s += "_arguments \"${_arguments_options[@]}\" : \\\n";
  for (const CompletionOption& o : level.options) option_specs(s, o);
  if (!level.subcommands.empty()) {
    const std::string state = join_path(bin, level.path, "-");
    // The first positional completes a sub-command name through the level's _commands function,
    // required with ':' and optional with '::'; the remaining words go to the state.
    s += std::string("\"") + (level.subcommand_required ? ":" : "::") + " :" + function_stem(bin, level.path) +
         "_commands\" \\\n";
    s += "\"*::: :->" + state + "\" \\\n";
    s += "&& ret=0\n";
    s += "case $state in\n";
    s += "(" + state + ")\n";
    // Puts the chosen sub-command name back in front of words and moves CURRENT to match, so the
    // nested _arguments call sees it as the command word.
    s += "words=($line[" + std::to_string(1) + "] \"${words[@]}\")\n";
    s += "(( CURRENT += 1 ))\n";
    s += "curcontext=\"${curcontext%:*:*}:" + state + "-command-$line[1]:\"\n";
    s += "case $line[1] in\n";
    // Levels are depth first, so the children follow this one; only those whose path is this path
    // plus one name are dispatched, each with its own nested body.
    for (std::size_t k = index + 1; k < levels.size(); ++k) {
      const CompletionLevel& sub = levels[k];
      if (sub.path.size() != level.path.size() + 1 ||
          !std::equal(level.path.begin(), level.path.end(), sub.path.begin()))
        continue;
      s += base::concat({"(", list_word(sub.path.back()), ")\n"});
      level_body(s, levels, k, bin, depth + 1);
      s += ";;\n";
    }
    // help has no level of its own, so its branch just completes one sub-command name of this
    // level.
    s += "(help)\n";
    s += "_arguments \"${_arguments_options[@]}\" : \\\n";
    s += "\":: :" + function_stem(bin, level.path) + "_commands\" \\\n";
    s += "&& ret=0\n";
    s += ";;\n";
    s += "esac\n";
    s += ";;\n";
    s += "esac\n";
    return;
  }
  for (const CompletionPositional& p : level.positionals) {
    // Repeatable positionals use '*:', required ':' and optional '::'; the name shown is
    // lowercased in ASCII.
    const std::string colons = p.repeatable ? "*:" : (p.required ? ":" : "::");
    std::string name = p.name;
    for (char& c : name)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    s += "'" + colons + sq(spec_text(name)) + " -- " + sq(spec_text(p.help)) + ":" +
         sq(action_of(p.values, p.files, p.dirs)) + "' \\\n";
  }
  s += "&& ret=0\n";
}

}  // namespace

std::string zsh_script(const std::vector<CompletionLevel>& levels, const std::string& bin) {
  const std::string fn = "_" + bin;
  std::string s;
  s += "#compdef " + bin + "\n\n";
  s += "autoload -U is-at-least\n\n";
  s += fn + "() {\n";
  s += "typeset -A opt_args\n";
  s += "typeset -a _arguments_options\n";
  s += "local ret=1\n\n";
  // -S is added only when is-at-least 5.2 succeeds.
  s += "if is-at-least 5.2; then\n";
  s += "    _arguments_options=(-s -S -C)\n";
  s += "else\n";
  s += "    _arguments_options=(-s -C)\n";
  s += "fi\n\n";
  s += "local context curcontext=\"$curcontext\" state line\n";
  level_body(s, levels, 0, bin, 0);
  s += "}\n\n";
  for (const CompletionLevel& level : levels) {
    if (level.subcommands.empty()) continue;
    const std::string name = function_stem(bin, level.path) + "_commands";
    // Each _commands function is defined only if no function of that name exists yet.
    s += "(( $+functions[" + name + "] )) ||\n";
    s += name + "() {\n";
    s += "    local commands; commands=(\n";
    for (const CompletionCommand& sub : level.subcommands)
      s += base::concat({"'", sq(list_word(sub.name) + ":" + spec_text(sub.about)), "' \\\n"});
    s += "    )\n";
    s += "    _describe -t commands '" + sq(join_path(bin, level.path, " ")) + " commands' commands \"$@\"\n";
    s += "}\n\n";
  }
  // Runs the completer when it is called as the autoloaded function itself, and otherwise
  // registers it with compdef for bin.
  s += "if [ \"$funcstack[1]\" = \"" + fn + "\" ]; then\n";
  s += "    " + fn + " \"$@\"\n";
  s += "else\n";
  s += "    compdef " + fn + " " + bin + "\n";
  s += "fi\n";
  return s;
}

}  // namespace orvane::args::detail
