// The elvish completion script: an argument completer that finds the command
// path (descending on sub-command names), offers the values of the option
// before the cursor, and otherwise the options and sub-commands of the level.
// After `help` (`tool help `, `tool profile help `, `tool help profile `) it
// offers the sub-commands of the level reached, as the other shells do.
#include "args/completion_model.h"

namespace orvane::args::detail {
namespace {

// An elvish single-quoted string: a quote is written twice.
std::string sq(const std::string& text) {
  // A quote is doubled and a newline becomes a space, so it's becomes 'it''s' and a help text
  // stays on one line of the script.
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') out += '\'';
    out += c == '\n' ? ' ' : c;
  }
  return out + "'";
}

// Joining with ";" matches the way the completer extends command below, so a level's key and the
// runtime path compare equal.
std::string key(const std::string& bin, const std::vector<std::string>& path) {
  return sq(join_path(bin, path, ";"));
}

// The result is an elvish list literal such as ['metric' 'imperial'].
std::string value_list(const std::vector<const PossibleValue*>& values) {
  std::string out = "[";
  bool first = true;
  for (const PossibleValue* v : values) {
    out += (first ? "" : " ") + sq(v->name());
    first = false;
  }
  return out + "]";
}

}  // namespace

std::string elvish_script(const std::vector<CompletionLevel>& levels, const std::string& bin) {
  std::string s;
  s += "use builtin;\n";
  s += "use str;\n\n";
  // words holds the command name first and the word being completed last.
  s += "set edit:completion:arg-completer[" + sq(bin) + "] = {|@words|\n";
  s += "    fn cand {|text desc|\n";
  s += "        edit:complex-candidate $text &display=$text' -- '$desc\n";
  s += "    }\n";
  // Only levels that have sub-commands get an entry, so the runtime checks use has-key before
  // indexing.
  s += "    var subcommands = [\n";
  for (const CompletionLevel& level : levels) {
    if (level.subcommands.empty()) continue;
    std::string names;
    for (const CompletionCommand& sub : level.subcommands) names += (names.empty() ? "" : " ") + sq(sub.name);
    s += "        &" + key(bin, level.path) + "= [" + names + "]\n";
  }
  s += "    ]\n";
  // Per level and option spelling: the values, or the word 'FILES' / 'DIRS'.
  s += "    var values = [\n";
  for (const CompletionLevel& level : levels) {
    std::string entries;
    for (const CompletionOption& o : level.options) {
      if (!o.takes_value) continue;
      std::string list;
      if (!o.values.empty()) {
        list = value_list(o.values);
      } else if (o.files) {
        // A string marker stands in for the list, and the runtime tests for it before iterating.
        list = o.dirs ? "'DIRS'" : "'FILES'";
      } else {
        list = "[]";
      }
      // Every spelling gets its own entry, so the previous word matches whether it was -u or
      // --units.
      for (char c : o.shorts) entries += " &" + sq("-" + std::string(1, c)) + "= " + list;
      for (const std::string& l : o.longs) entries += " &" + sq("--" + l) + "= " + list;
    }
    // Levels without value-taking options are left out, and the has-key check at runtime covers
    // them.
    if (entries.empty()) continue;
    s += "        &" + key(bin, level.path) + "= [" + entries + " ]\n";
  }
  s += "    ]\n";
  s += "    var command = " + sq(bin) + "\n";
  s += "    var helping = $false\n";
  // The slice skips the command name and the word under the cursor. Option values are not skipped,
  // so any word equal to a sub-command name of the current level descends.
  s += "    for word $words[1..-1] {\n";
  s += "        if (and (has-key $subcommands $command) (has-value $subcommands[$command] $word)) {\n";
  // help only sets the flag and leaves command as it is, so sub-command names after it still
  // descend.
  s += "            if (eq $word 'help') {\n";
  s += "                set helping = $true\n";
  s += "            } else {\n";
  s += "                set command = $command';'$word\n";
  s += "            }\n";
  s += "        }\n";
  s += "    }\n";
  s += "    var done = $false\n";
  s += "    if $helping {\n";
  s += "        if (has-key $subcommands $command) {\n";
  s += "            for x $subcommands[$command] {\n";
  s += "                if (not (eq $x 'help')) { edit:complex-candidate $x }\n";
  s += "            }\n";
  s += "        }\n";
  s += "        set done = $true\n";
  s += "    }\n";
  // More than two words means there is a previous word after the command name to test as an
  // option.
  s += "    if (and (not $done) (> (count $words) 2)) {\n";
  s += "        var prev = $words[-2]\n";
  s += "        if (and (has-key $values $command) (has-key $values[$command] $prev)) {\n";
  s += "            var v = $values[$command][$prev]\n";
  s += "            if (eq $v 'FILES') {\n";
  s += "                edit:complete-filename $words[-1]\n";
  s += "            } elif (eq $v 'DIRS') {\n";
  s += "                edit:complete-filename $words[-1]\n";
  s += "            } else {\n";
  s += "                for x $v { edit:complex-candidate $x }\n";
  s += "            }\n";
  s += "            set done = $true\n";
  s += "        }\n";
  s += "    }\n";
  s += "    var completions = [\n";
  for (const CompletionLevel& level : levels) {
    s += "        &" + key(bin, level.path) + "= {\n";
    for (const CompletionOption& o : level.options) {
      for (char c : o.shorts) s += "            cand " + sq("-" + std::string(1, c)) + " " + sq(o.help) + "\n";
      for (const std::string& l : o.longs) s += "            cand " + sq("--" + l) + " " + sq(o.help) + "\n";
    }
    for (const CompletionCommand& sub : level.subcommands)
      s += "            cand " + sq(sub.name) + " " + sq(sub.about) + "\n";
    // As in the bash script, positional values are offered only at a level with no sub-commands. A
    // file-taking positional without listed values falls back to file name completion.
    if (level.subcommands.empty()) {
      for (const CompletionPositional& p : level.positionals) {
        for (const PossibleValue* v : p.values) s += "            cand " + sq(v->name()) + " " + sq(v->get_help()) + "\n";
        if (p.values.empty() && p.files) s += "            edit:complete-filename $words[-1]\n";
      }
    }
    s += "        }\n";
  }
  s += "    ]\n";
  // Every level has an entry, but the has-key check still guards a path the table lacks.
  s += "    if (and (not $done) (has-key $completions $command)) {\n";
  s += "        $completions[$command]\n";
  s += "    }\n";
  s += "}\n";
  return s;
}

}  // namespace orvane::args::detail
