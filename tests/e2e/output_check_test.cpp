// The output check: every command line of tests/e2e/output_check.txt run as
// a user would, its standard output, standard error and exit status compared
// byte for byte with its golden file, so that a change meant to keep every
// output as it was can show that it did. The list's own header says how to
// write a line; ORVANE_UPDATE_GOLDEN=1 rewrites the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/a7p_writer.h"
#include "support/golden.h"
#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

const fs::path kE2eDir = fs::path(ORVANE_SOURCE_DIR) / "tests/e2e";

// One program run of an entry: its arguments and the home file fed to its
// standard input, if any.
struct Step {
  std::vector<std::string> args;
  std::string stdin_file;
};

struct Entry {
  std::string name;
  std::vector<Step> steps;
  int line = 0;
};

std::vector<std::string> words_of(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

Step step_of(const std::string& text) {
  Step step;
  const std::vector<std::string> words = words_of(text);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == "<" && i + 1 < words.size()) {
      step.stdin_file = words[++i];
    } else {
      step.args.push_back(words[i]);
    }
  }
  return step;
}

std::vector<Entry> read_entries() {
  std::vector<Entry> entries;
  std::ifstream in(kE2eDir / "output_check.txt");
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t colon = line.find(':');
    Entry entry{line.substr(0, colon), {}, number};
    if (colon == std::string::npos) {  // not an entry: no steps, reported by the test
      entries.push_back(std::move(entry));
      continue;
    }
    const std::string rest = line.substr(colon + 1);
    for (std::size_t start = 0;;) {
      const std::size_t bar = rest.find(" && ", start);
      entry.steps.push_back(step_of(rest.substr(start, bar - start)));
      if (bar == std::string::npos) break;
      start = bar + 4;
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The files every entry's home starts with.
void seed_home(const TempHome& home) {
  for (const char* folder : {"fixtures/output_check", "fixtures/solve_json"})
    for (const auto& file : fs::directory_iterator(kE2eDir / folder))
      fs::copy_file(file.path(), home.path() / file.path().filename());
  std::ofstream(home.path() / "rifle.a7p", std::ios::binary)
      << a7p::file_of_profile(a7p::g7_profile());
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// One output as the golden file keeps it: the temporary home written as
// $HOME, and a missing last newline marked.
std::string section(const std::string& label, const std::string& text, const TempHome& home) {
  std::string kept = replace_all(text, home.path().string(), "$HOME");
  if (!kept.empty() && kept.back() != '\n') kept += "\n(no newline at end)\n";
  return "--- " + label + "\n" + kept;
}

// The text with the time a dope card was made ("Mon Dec 14 11:29:59 PM UTC
// 2026" in its footer) masked: no two runs share it.
std::string without_time_made(std::string text) {
  const std::string utc = " UTC ";
  const std::size_t before = std::string("Mon Dec 14 11:29:59 PM").size();
  for (std::size_t at = text.find(utc); at != std::string::npos; at = text.find(utc, at + 1)) {
    if (at < before) continue;
    const std::size_t start = at - before;
    if (text[start + 3] != ' ' || text[start + 13] != ':' || text[start + 16] != ':') continue;
    std::size_t end = at + utc.size();
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    text.replace(start, end - start, "<made at>");
    at = start;
  }
  return text;
}

// Each PDF in the home as its page count and its text, line by line, with
// each run of spaces cut to one: where pdftotext sets a column depends on
// every width on the page, the footer's time included.
std::string pdf_sections(const TempHome& home) {
  std::vector<fs::path> cards;
  for (const auto& file : fs::directory_iterator(home.path()))
    if (file.path().extension() == ".pdf") cards.push_back(file.path());
  std::sort(cards.begin(), cards.end());
  std::string text;
  for (const fs::path& card : cards) {
    const std::string quoted = "'" + card.string() + "'";
    const std::string info = run_shell("pdfinfo " + quoted, false).out;
    const std::size_t pages = info.find("Pages:");
    const std::string count =
        pages == std::string::npos ? "?" : words_of(info.substr(pages + 6, info.find('\n', pages) - pages - 6)).at(0);
    text += "--- " + card.filename().string() + ": " + count + " pages\n" +
            squeeze_spaces(without_time_made(run_shell("pdftotext -layout " + quoted + " -", false).out));
  }
  return text;
}

// Runs the entry's command lines in one fresh home; the text of its golden
// file.
std::string run_entry(const Entry& entry) {
  TempHome home;
  seed_home(home);
  std::string record;
  for (const Step& step : entry.steps) {
    RunOptions options;
    if (!step.stdin_file.empty()) options.stdin_text = read_file(home.path() / step.stdin_file);
    const RunResult r = run_orvane(home, step.args, options);
    record += "$ orvane";
    for (const std::string& arg : step.args) record += " " + arg;
    if (!step.stdin_file.empty()) record += " < " + step.stdin_file;
    record += "\n" + section("stdout", r.out, home) + section("stderr", r.err, home) +
              "--- status " + std::to_string(r.status) + "\n";
  }
  return record + pdf_sections(home);
}

// The golden texts of all entries, run a few at a time: each runs in its own
// home, so the order does not matter.
std::vector<std::string> run_entries(const std::vector<Entry>& entries) {
  std::vector<std::string> records(entries.size());
  std::atomic<std::size_t> next = 0;
  auto worker = [&] {
    for (std::size_t i; (i = next++) < entries.size();) records[i] = run_entry(entries[i]);
  };
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
  worker();
  return records;
}

TEST(OutputCheck, EveryCommandLineKeepsItsWholeOutput) {
  const std::vector<Entry> entries = read_entries();
  ASSERT_FALSE(entries.empty());
  const bool have_poppler = have_program("pdftotext") && have_program("pdfinfo");
  const std::vector<std::string> records = run_entries(entries);
  std::set<std::string> names;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    SCOPED_TRACE("output_check.txt:" + std::to_string(entry.line) + ": " + entry.name);
    EXPECT_TRUE(names.insert(entry.name).second) << "the name is used twice";
    if (entry.steps.empty()) {
      ADD_FAILURE() << "a line that is neither a comment nor NAME: ARGUMENTS";
      continue;
    }
    if (!have_poppler && records[i].find(".pdf: ") != std::string::npos) {
      // Without poppler-utils the card's text cannot be read back.
      continue;
    }
    expect_golden("output_check/" + entry.name + ".txt", records[i]);
  }
}

// The command and profile sub-command names of a help text's command list.
std::set<std::string> commands_in_help(const std::vector<std::string>& args,
                                       const std::string& prefix) {
  TempHome home;
  const RunResult help = run_orvane(home, args);
  std::set<std::string> names;
  std::istringstream in(help.out);
  bool listing = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "Commands:") {
      listing = true;
    } else if (listing && line.rfind("  ", 0) == 0) {
      const std::string name = words_of(line).front();
      if (name != "help") names.insert(prefix + name);
    } else {
      listing = false;
    }
  }
  return names;
}

TEST(OutputCheck, TheListRunsEveryCommand) {
  std::set<std::string> wanted = commands_in_help({"--help"}, "");
  const std::set<std::string> profile = commands_in_help({"profile", "--help"}, "profile ");
  ASSERT_EQ(wanted.size(), 16u);
  ASSERT_EQ(profile.size(), 5u);
  wanted.insert(profile.begin(), profile.end());

  std::set<std::string> run;
  for (const Entry& entry : read_entries()) {
    for (const Step& step : entry.steps) {
      std::vector<std::string> words = step.args;
      if (words.size() >= 2 && (words[0] == "-u" || words[0] == "--units"))
        words.erase(words.begin(), words.begin() + 2);
      if (words.empty()) continue;
      run.insert(words[0]);
      if (words[0] == "profile" && words.size() >= 2) run.insert("profile " + words[1]);
    }
  }
  for (const std::string& command : wanted)
    EXPECT_TRUE(run.count(command)) << "no line of output_check.txt runs " << command;
}

}  // namespace
}  // namespace orvane::testing
