#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/run_orvane.h"
#include "support/shell.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;

// A 175 gr .308 G7 load in metric units, sampled every 10 m from the muzzle:
// the card gets one row per sample from 100 m up to the maximum range.
std::vector<std::string> card_command(const fs::path& file, int max_range_m) {
  return {"-u",          "metric", "trajectory", "-v", "792.48", "-b", "0.243", "-m",
          "11.34",       "-d",     "7.82",       "--drag-model", "g7", "--auto-zero", "100",
          "--max-range", std::to_string(max_range_m), "--ignore-ground-impact",
          "--sample-trajectory", "-o", "pdf", "--output-file", file.string()};
}

class DopeCardCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_program("pdfinfo")) GTEST_SKIP() << "poppler-utils missing";
  }
  TempHome home_;
};

TEST_F(DopeCardCommand, CardsOfOneFiveNinetyEightAndNinetyNineRows) {
  struct Case { int max_range_m; int rows; int pages; const char* last_range_yd; };
  const Case cases[] = {{100, 1, 1, "109"}, {140, 5, 1, "153"}, {1070, 98, 1, "1170"},
                        {1080, 99, 2, "1181"}};
  for (const Case& c : cases) {
    fs::path card = home_.path() / ("card" + std::to_string(c.rows) + ".pdf");
    RunResult r = run_orvane(home_, card_command(card, c.max_range_m));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("PDF dope card written to: " + card.string() + "\n"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("  " + std::to_string(c.rows) + " ranges from 109 to " +
                         c.last_range_yd + " yards\n"),
              std::string::npos)
        << r.err;

    std::string info = squeeze_spaces(run_shell("pdfinfo '" + card.string() + "'", false).out);
    EXPECT_NE(info.find("Pages: " + std::to_string(c.pages) + "\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Page size: 612 x 792 pts (letter)"), std::string::npos) << info;
    EXPECT_NE(info.find("Title: Rifle Dope Card"), std::string::npos) << info;
    std::string fonts = run_shell("pdffonts '" + card.string() + "'", false).out;
    // Subset names: the regular face calls itself plain "LiberationSans".
    EXPECT_NE(fonts.find("+LiberationSans "), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("+LiberationSans-Bold "), std::string::npos) << fonts;
    std::string text = run_shell("pdftotext -layout '" + card.string() + "' -", false).out;
    EXPECT_NE(text.find("Rifle Loc: Field"), std::string::npos) << text;
    EXPECT_NE(text.find("Solver: online - Pg 1"), std::string::npos) << text;
    EXPECT_NE(text.find("Range"), std::string::npos);
    EXPECT_NE(text.find("MIL"), std::string::npos);
    EXPECT_NE(text.find("Weight:175gr BC:0.243 (g7) Vel:2600fps"), std::string::npos) << text;
    EXPECT_EQ(text.find("Pg 2") != std::string::npos, c.pages == 2);
  }
}

TEST_F(DopeCardCommand, RefusalsAndErrors) {
  fs::path card = home_.path() / "card.pdf";
  struct Case { std::vector<std::string> args; std::string message; };
  std::vector<std::string> base = {"trajectory", "-v", "2600", "-b", "0.243", "-m", "175",
                                   "-d", "0.308", "--drag-model", "g7", "-o", "pdf"};
  auto with = [&](std::vector<std::string> extra) {
    std::vector<std::string> args = base;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  };
  const Case cases[] = {
      {with({"--sample-trajectory"}), "Error: \"PDF output requires --output-file\"\n"},
      {with({"--output-file", card.string()}),
       "Error: \"PDF output requires --sample-trajectory flag for trajectory data\"\n"},
      {with({"--output-file", card.string(), "--sample-trajectory", "--max-range", "90"}),
       "Error: \"No trajectory data available for PDF output. Ensure --sample-trajectory is "
       "enabled and range > 100 yards.\"\n"},
      {with({"--output-file", card.string(), "--sample-trajectory", "--font-scale", "nan"}),
       "--font-scale"},
  };
  for (const Case& c : cases) {
    RunResult r = run_orvane(home_, c.args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(fs::exists(card));
  }
}

TEST_F(DopeCardCommand, AFailedWriteNamesTheFile) {
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {"missing/card.pdf", "Error: \"'missing/card.pdf': No such file or directory (os error 2)\"\n"},
      {"/dev/full", "Error: \"'/dev/full': No space left on device (os error 28)\"\n"},
  };
  for (const auto& c : cases) {
    RunResult r = run_orvane(home_, card_command(c.path, 300));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.message);
  }
}

TEST_F(DopeCardCommand, FailedCardKeepsThePreviousOne) {
  fs::path card = home_.path() / "card.pdf";
  ASSERT_EQ(run_orvane(home_, card_command(card, 300)).status, 0);
  const auto size_before = fs::file_size(card);
  // A directory in place of the regular font file in ./fonts is a read error
  // of the card: nothing is written and the earlier card stays whole.
  fs::create_directories(home_.path() / "fonts" / "LiberationSans-Regular.ttf");
  RunResult r = run_orvane(home_, card_command(card, 500));
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Is a directory"), std::string::npos) << r.err;
  EXPECT_EQ(fs::file_size(card), size_before);
  for (const auto& entry : fs::directory_iterator(home_.path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".orvane-", 0), std::string::npos)
        << "temporary file left behind";
}

TEST_F(DopeCardCommand, WhatTheOutputPathNamesStaysWhatItIs) {
  // A link keeps being a link; the file it points to gets the card.
  fs::create_directories(home_.path() / "cards");
  fs::create_symlink("cards/real.pdf", home_.path() / "link.pdf");
  RunResult linked = run_orvane(home_, card_command(home_.path() / "link.pdf", 300));
  ASSERT_EQ(linked.status, 0) << linked.err;
  EXPECT_TRUE(fs::is_symlink(home_.path() / "link.pdf"));
  EXPECT_GT(fs::file_size(home_.path() / "cards" / "real.pdf"), 1000u);

  // A named pipe is written for its reader, not replaced by a file. The
  // reader gives up after a while, so a pipe that is never written cannot
  // hang the test.
  const fs::path pipe = home_.path() / "pipe.pdf";
  const fs::path received = home_.path() / "received.pdf";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string command = "timeout 60 cat '" + pipe.string() + "' > '" + received.string() + "' & HOME='" +
                        home_.path().string() + "' '" + orvane_binary() + "'";
  for (const std::string& arg : card_command(pipe, 300)) command += " '" + arg + "'";
  command += " 2>&1; status=$?; wait; exit $status";
  ShellRun piped = run_shell(command);
  ASSERT_EQ(piped.status, 0) << piped.out;
  EXPECT_TRUE(fs::is_fifo(pipe));
  EXPECT_EQ(run_shell("head -c 5 '" + received.string() + "'", false).out, "%PDF-");

  // Standard output by the name the system gives it, as /dev/stdout leads
  // to: the card goes down the pipe the test reads.
  RunResult down_the_pipe = run_orvane(home_, card_command("/proc/self/fd/1", 300));
  ASSERT_EQ(down_the_pipe.status, 0) << down_the_pipe.err;
  EXPECT_EQ(down_the_pipe.out.substr(0, 5), "%PDF-");

  // The temporary file's name is short, so any name that fits is written.
  const fs::path longest = home_.path() / (std::string(251, 'c') + ".pdf");
  RunResult named = run_orvane(home_, card_command(longest, 300));
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_TRUE(fs::is_regular_file(longest));
}

// A card the user may write in a directory the user may not change: a
// writable card in a read-only directory, and another user's 0666 card in a
// sticky 1777 directory (as in /tmp). The card cannot be replaced, so it is
// written in place, the old bytes cut off. The program runs as a user other
// than the one who made the directories.
TEST_F(DopeCardCommand, ACardInADirectoryTheUserMayNotChangeIsWrittenInPlace) {
  const bool root = ::geteuid() == 0;
  fs::permissions(home_.path(), fs::perms(0755));
  const struct {
    const char* directory;
    fs::perms mode;
  } cases[] = {{"read-only", fs::perms(0555)}, {"sticky", fs::perms(01777)}};
  const std::string old_card(1 << 20, 'x');  // longer than any card
  for (const auto& c : cases) {
    SCOPED_TRACE(c.directory);
    if (c.mode == fs::perms(01777) && !root) {
      std::printf("skipped the sticky directory: another user's card needs root to be made\n");
      continue;
    }
    const fs::path directory = home_.path() / c.directory;
    fs::create_directories(directory);
    const fs::path card = directory / "shared.pdf";
    std::ofstream(card) << old_card;
    fs::permissions(card, fs::perms(0666));
    fs::permissions(directory, c.mode);
    RunOptions options;
    options.working_directory = home_.path();
    options.without_root = true;
    RunResult r = run_orvane(home_, card_command(fs::path(c.directory) / "shared.pdf", 300), options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("PDF dope card written to: " + std::string(c.directory) + "/shared.pdf\n", 0), 0u)
        << r.err;
    std::ifstream in(card, std::ios::binary);
    const std::string written(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(written.substr(0, 5), "%PDF-");
    EXPECT_LT(written.size(), old_card.size()) << "the old card is cut off";
    EXPECT_EQ(std::distance(fs::directory_iterator(directory), fs::directory_iterator()), 1);
    fs::permissions(directory, fs::perms(0755));
  }
}

}  // namespace
}  // namespace orvane::testing
