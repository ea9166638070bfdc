// The terms-of-service consent: the record on disk, the check, and the
// prompt with an injected fetcher, answers from a pipe and a fixed clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "online/tos_consent.h"
#include "online_test_support.h"
#include "support/engine_fixtures.h"
#include "support/fifo_watchdog.h"
#include "support/run_orvane.h"

namespace orvane::online {
namespace {

namespace fs = std::filesystem;
using testing_support::InputPipe;
using orvane::testing::read_file;
using testing_support::ScopedEnv;
using TempDir = orvane::testing::TempHome;


// Creates any missing parent directories, so a record can be placed under a .orvane directory that
// does not exist yet. The stream is a temporary: it truncates the file, writes the text and is
// closed at the end of the statement. The next check therefore reads exactly this text and nothing
// left over from an earlier case.
void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Pins the record's exact text: two-space indent, keys in this order, accepted as a JSON boolean,
// the timestamp as a quoted string of digits, and no newline after the closing brace.
TEST(TosRecord, FileFormAndHash) {
  TosAcceptance record{true, "2026-01-26", "1767225600", "abc"};
  EXPECT_EQ(tos_acceptance_json(record),
            "{\n  \"accepted\": true,\n  \"accepted_version\": \"2026-01-26\",\n  \"accepted_at\": \"1767225600\",\n"
            "  \"terms_hash\": \"abc\"\n}");
  EXPECT_EQ(fnv1a64_hex(""), "cbf29ce484222325");
  EXPECT_EQ(fnv1a64_hex("a"), "af63dc4c8601ec8c");
  // A hash with a leading zero digit is written short: search one out.
  for (int i = 0;; ++i) {
    // The loop has no bound of its own. It ends at the first decimal string whose digest is
    // shorter than 16 hex digits, and the check on that digest's first digit shows the leading
    // zeros were dropped rather than kept.
    const std::string hash = fnv1a64_hex(std::to_string(i));
    if (hash.size() < 16) {
      EXPECT_NE(hash.front(), '0');
      break;
    }
  }
}

// HOME points at a fresh temporary directory, so the record path and every file written below stay
// inside it. home_env is declared after home, so HOME is restored before the directory is removed.
TEST(TosRecord, CheckReadsOnlyAWellFormedCurrentAcceptance) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  const fs::path record = home.path() / ".orvane" / "tos.json";
  // An ASSERT rather than an EXPECT: if the path differed, every case below would write a file
  // that the check never reads.
  ASSERT_EQ(get_tos_file_path(), record);
  EXPECT_FALSE(check_tos_accepted()) << "no file";

  // The three non-boolean fields of a current record; each case puts its own "accepted" value, or
  // its own damage, around them.
  const std::string current = R"("accepted_version": "2026-01-26", "accepted_at": "1", "terms_hash": "ff")";
  struct Case {
    const char* name;
    std::string text;
    bool accepted;
  };
  // Only an object whose "accepted" is the literal true, with the current version and a hash,
  // counts as accepted, and unknown keys are tolerated. A repeated key, a string "true", trailing
  // text, an empty file, an array or an invalid UTF-8 byte each make the check answer false rather
  // than fail.
  const Case cases[] = {
      {"current acceptance", R"({"accepted": true, )" + current + "}", true},
      {"extra keys count", R"({"note": 1, "accepted": true, )" + current + "}", true},
      {"older version", R"({"accepted": true, "accepted_version": "2025-01-01", "accepted_at": "1",
                           "terms_hash": "ff"})", false},
      {"recorded refusal", R"({"accepted": false, )" + current + "}", false},
      {"string true", R"({"accepted": "true", )" + current + "}", false},
      {"no hash", R"({"accepted": true, "accepted_version": "2026-01-26", "accepted_at": "1"})", false},
      {"key twice", R"({"accepted": true, "accepted": true, )" + current + "}", false},
      {"empty file", "", false},
      {"text after the object", R"({"accepted": true, )" + current + "} x", false},
      {"array", R"([true, "2026-01-26", "1", "ff"])", false},
      {"not utf-8", "{\"accepted\": true, " + current + ", \"x\": \"\xff\"}", false},
  };
  for (const Case& c : cases) {
    // All cases share one record path, so the trace is what tells a failing case apart.
    SCOPED_TRACE(c.name);
    write_file(record, c.text);
    EXPECT_EQ(check_tos_accepted(), c.accepted);
  }

  fs::remove(record);
  // A named pipe now stands at the record path. Opening a FIFO for reading blocks until a writer
  // opens it, so the check runs through returns_without_waiting with this path and must both
  // return and report false.
  ASSERT_TRUE(orvane::testing::make_fifo(record));
  EXPECT_TRUE(orvane::testing::returns_without_waiting(
      record, [] { EXPECT_FALSE(check_tos_accepted()) << "a named pipe is not read"; }));
}

// HOME is set to an empty string, not unset.
TEST(TosRecord, NoHomeNoPath) {
  ScopedEnv home_env("HOME", "");
  // The user database may still name a home; without one there is no path.
  if (!get_tos_file_path()) {
    EXPECT_FALSE(check_tos_accepted());
  }
}

// Each prompt test gets its own temporary home. record and terms are plain members, so a test may
// change them before calling ask; io() reads them only when it is called or when its fetcher runs.
class Prompt : public ::testing::Test {
 protected:
  TempDir home;
  fs::path record = home.path() / ".orvane" / "tos.json";
  std::string terms = "Be nice.\nNo warranty.";
  int fetches = 0;

  ConsentIo io(int input_fd) {
    ConsentIo io;
    // The fetcher captures this and returns the member at call time, so a test that clears terms
    // before asking fetches empty text. Every call bumps fetches.
    io.fetch_terms = [this]() -> base::Result<std::string> {
      ++fetches;
      return terms;
    };
    io.input_fd = input_fd;
    // The path is copied here, so a ConsentIo built earlier keeps the old path even if record
    // changes afterwards.
    io.record_path = record;
    // A fixed clock makes accepted_at predictable in the stored record.
    io.seconds_since_epoch = [] { return std::int64_t{1767225600}; };
    return io;
  }

  struct Outcome {
    base::Result<bool> answer;
    std::string err;
  };
  // A custom ConsentIo carries its own input descriptor, and then the pipe made here from input
  // goes unread. Either way the prompt text is redirected into a string stream, and the pipe stays
  // open until the prompt returns.
  Outcome ask(const std::string& input, std::optional<ConsentIo> custom = std::nullopt) {
    InputPipe pipe(input);
    std::ostringstream prompt;
    ConsentIo asked = custom ? *custom : io(pipe.fd());
    asked.prompt = &prompt;
    base::Result<bool> answer = prompt_tos_acceptance(asked);
    return {std::move(answer), prompt.str()};
  }
};

TEST_F(Prompt, AnswersThatMeanYesAndNo) {
  struct Case {
    const char* input;
    bool yes;
  };
  // A yes is "y" or "yes" in any case, with surrounding whitespace trimmed (including a tab and
  // U+3000), with or without the final newline. Anything else is a no, an empty line and empty
  // input included.
  const Case cases[] = {
      {"y\n", true},        {"YES\n", true},     {" Yes \n", true},      {"\u3000y\t\n", true},
      {"yes", true},        {"\n", false},       {"n\n", false},         {"no\n", false},
      {"ye\n", false},      {"yess\n", false},   {"yes please\n", false}, {"y e s\n", false},
      {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome outcome = ask(c.input);
    ASSERT_TRUE(outcome.answer) << outcome.answer.error();
    EXPECT_EQ(*outcome.answer, c.yes);
    // Both answers write a record: accepted mirrors the answer, the time is the fixed clock as
    // decimal text, and the hash is that of the terms shown.
    const auto stored = tos_acceptance_from_json(read_file(record));
    ASSERT_TRUE(stored) << "either answer is recorded";
    EXPECT_EQ(stored->accepted, c.yes);
    EXPECT_EQ(stored->accepted_version, "2026-01-26");
    EXPECT_EQ(stored->accepted_at, "1767225600");
    EXPECT_EQ(stored->terms_hash, fnv1a64_hex(terms));
  }
}

TEST_F(Prompt, PrintsTheBannerTermsAndClosingLines) {
  // The whole transcript is pinned: a rule of 80 '=', the title indented by 20 spaces, the fetched
  // terms between blank lines, and a newline after the question before the closing lines.
  const std::string rule(80, '=');
  const Outcome yes = ask("y\n");
  EXPECT_EQ(yes.err, "\n\n" + rule + "\n" + std::string(20, ' ') + "TERMS OF SERVICE ACCEPTANCE REQUIRED\n" + rule +
                         "\n\nThe --online feature sends data to a proprietary cloud service.\n"
                         "Before using this feature, you must accept the Terms of Service.\n\n"
                         "Fetching Terms of Service from https://orvane.app/terms.txt...\n\n" +
                         terms + "\n\n" + rule + "\n\nDo you accept the Terms of Service? [y/N]: "
                         "\nTerms of Service accepted. This will not be shown again unless the terms change.\n\n");
  // For a refusal only the question and the closing lines are checked, by search, since the text
  // before them is the same as for a yes.
  const Outcome no = ask("n\n");
  EXPECT_NE(no.err.find("[y/N]: \nTerms of Service not accepted. The --online feature cannot be used.\n"
                        "You can still use local calculations by omitting the --online flag.\n\n"),
            std::string::npos);
}

TEST_F(Prompt, ARefusalStaysARefusalWhenItCannotBeRecorded) {
  // The record's directory cannot be made: its parent is a regular file.
  write_file(home.path() / "blocker", "x");
  // Repointed before ask so that io() picks up the new path. Making its directory fails because
  // that parent is a regular file.
  record = home.path() / "blocker" / "tos.json";
  // A refusal that cannot be stored is still returned as false. An acceptance that cannot be
  // stored becomes an error, and its confirmation line is never printed.
  const Outcome no = ask("no\n");
  ASSERT_TRUE(no.answer) << no.answer.error();
  EXPECT_FALSE(*no.answer);
  EXPECT_NE(no.err.find("Terms of Service not accepted."), std::string::npos);

  const Outcome yes = ask("yes\n");
  ASSERT_FALSE(yes.answer);
  // The message names the directory and carries the system's error text and number.
  EXPECT_EQ(yes.answer.error(), "Failed to create .orvane directory: '" + record.parent_path().string() +
                                    "': Not a directory (os error 20)");
  EXPECT_EQ(yes.err.find("Terms of Service accepted."), std::string::npos);
}

TEST_F(Prompt, UnwritableRecordFile) {
  // The record path itself is now a directory, so making the parent succeeds and writing the file
  // is what fails.
  fs::create_directories(record);  // a directory where the file should be
  const Outcome yes = ask("y\n");
  ASSERT_FALSE(yes.answer);
  EXPECT_EQ(yes.answer.error(),
            "Failed to write TOS acceptance file: '" + record.string() + "': Is a directory (os error 21)");
  // As with a directory that cannot be made, the refusal still comes back as false.
  const Outcome no = ask("n\n");
  ASSERT_TRUE(no.answer);
  EXPECT_FALSE(*no.answer);
}

TEST_F(Prompt, ANamedPipeInPlaceOfTheRecordIsRefusedAndKept) {
  // Opening a FIFO for writing blocks until a reader appears, so both questions run inside
  // returns_without_waiting. The optionals are filled inside the lambda and read after it.
  fs::create_directories(record.parent_path());
  ASSERT_TRUE(orvane::testing::make_fifo(record));
  std::optional<Outcome> yes;
  std::optional<Outcome> no;
  EXPECT_TRUE(orvane::testing::returns_without_waiting(record, [&] {
    yes = ask("y\n");
    no = ask("n\n");
  }));
  // The acceptance fails because the path is not a regular file, and the FIFO is left in place
  // rather than replaced.
  ASSERT_FALSE(yes->answer);
  EXPECT_EQ(yes->answer.error(),
            "Failed to write TOS acceptance file: '" + record.string() + "' exists and is not a regular file");
  ASSERT_TRUE(no->answer);
  EXPECT_FALSE(*no->answer);
  EXPECT_TRUE(fs::is_fifo(record));
}

TEST_F(Prompt, NoHomeDirectory) {
  // ask's own pipe is empty and unused here; the "y" answer comes from this pipe, carried by the
  // custom ConsentIo.
  InputPipe pipe("y\n");
  ConsentIo without_home = io(pipe.fd());
  // With no record path the prompt still fetches and asks, and only then fails, as fetches == 1
  // confirms.
  without_home.record_path.reset();
  const Outcome outcome = ask("", without_home);
  ASSERT_FALSE(outcome.answer);
  EXPECT_EQ(outcome.answer.error(), "Could not determine home directory");
  EXPECT_EQ(fetches, 1) << "the terms are shown and the question asked first";
}

TEST_F(Prompt, FailedFetchAsksNothing) {
  InputPipe pipe("y\n");
  ConsentIo failing = io(pipe.fd());
  // The fetch error is passed through word for word. The "Fetching" line is already printed, but
  // the question is not, and no record file appears.
  failing.fetch_terms = []() -> base::Result<std::string> { return base::Err("Failed to fetch Terms of Service: http status: 404"); };
  const Outcome outcome = ask("", failing);
  ASSERT_FALSE(outcome.answer);
  EXPECT_EQ(outcome.answer.error(), "Failed to fetch Terms of Service: http status: 404");
  EXPECT_EQ(outcome.err.find("Do you accept"), std::string::npos);
  EXPECT_NE(outcome.err.find("Fetching Terms of Service from "), std::string::npos);
  EXPECT_FALSE(fs::exists(record));
}

// Empty terms hash to the same value as fnv1a64_hex("") in the first test. A clock reading of -5
// is stored as "0". With no terms text, the blank lines around it run together into four newlines
// before the rule.
TEST_F(Prompt, EmptyTermsAndClockBefore1970) {
  terms.clear();
  InputPipe pipe("n\n");
  ConsentIo early = io(pipe.fd());
  early.seconds_since_epoch = [] { return std::int64_t{-5}; };
  const Outcome outcome = ask("", early);
  ASSERT_TRUE(outcome.answer);
  const auto stored = tos_acceptance_from_json(read_file(record));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->terms_hash, "cbf29ce484222325");
  EXPECT_EQ(stored->accepted_at, "0");
  EXPECT_NE(outcome.err.find("...\n\n\n\n" + std::string(80, '=')), std::string::npos);
}

// Once the question is on screen, an answer that cannot be read is a
// refusal, recorded and reported as one, never an error that a caller could
// take for "could not check, send anyway".
TEST_F(Prompt, AnswerThatCannotBeReadIsARefusal) {
  // Each case must end as Ok(false), show the refusal line right after the question, and leave a
  // record with accepted false. An ASSERT inside the lambda returns only from the lambda, so the
  // loop moves on to the next input.
  const auto expect_refusal = [&](const Outcome& outcome) {
    ASSERT_TRUE(outcome.answer) << outcome.answer.error();
    EXPECT_FALSE(*outcome.answer);
    EXPECT_NE(outcome.err.find("[y/N]: \nTerms of Service not accepted."), std::string::npos) << outcome.err;
    const auto stored = tos_acceptance_from_json(read_file(record));
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->accepted);
  };
  // Invalid UTF-8 after a no, after a y, and a lone lead byte at the end of input without a
  // newline: each is refused, even where the readable part would say yes.
  for (const char* input : {"no\xff\n", "y\xff\n", "yes\xc3"}) {
    SCOPED_TRACE(input);
    expect_refusal(ask(input));
  }

  // A read error: standard input is a directory.
  const int directory = ::open(home.path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(directory, 0);
  SCOPED_TRACE("read error");
  // read() on a directory descriptor fails, so this feeds the prompt a read error rather than end
  // of input.
  expect_refusal(ask("", io(directory)));
  ::close(directory);
}

// The answer is read up to kMaxAnswerLineBytes and no further: a longer
// line is a refusal, and a stream that never ends neither fills the memory
// nor keeps the prompt waiting.
TEST_F(Prompt, TheAnswerIsReadUpToItsCap) {
  // With kMaxAnswerLineBytes - 2 spaces, "y\n" brings the line to exactly the cap, newline
  // included. If the cap were 8, six spaces plus "y\n" make 8 bytes and read as yes. Seven spaces
  // make 9 bytes and are refused, though the trimmed text is still "y".
  const std::string padding(kMaxAnswerLineBytes - 2, ' ');
  const struct {
    const char* name;
    std::string input;
    bool yes;
  } cases[] = {
      {"a yes that fills the line", padding + "y\n", true},
      {"one byte more", padding + " y\n", false},
      {"a line of y", std::string(kMaxAnswerLineBytes + 1, 'y') + "\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = ask(c.input);
    ASSERT_TRUE(outcome.answer) << outcome.answer.error();
    EXPECT_EQ(*outcome.answer, c.yes);
  }

  // Streams that do not end while the prompt reads: /dev/zero, and a pipe
  // of y whose writer stays. Each is asked in a forked child that an alarm
  // ends, should the prompt read on, so the test fails instead of hanging.
  const int zero = ::open("/dev/zero", O_RDONLY);
  ASSERT_GE(zero, 0);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // Twice the cap in 'y' bytes goes into the pipe, and its write end stays open during the prompt.
  // The reader therefore never sees end of input, and only the cap can stop it.
  const std::string ys(2 * kMaxAnswerLineBytes, 'y');
  ASSERT_EQ(::write(ends[1], ys.data(), ys.size()), static_cast<ssize_t>(ys.size()));
  // /dev/zero never runs out and the pipe keeps a writer, so a prompt that read past the cap would
  // block or read forever. Each stream must still yield a plain refusal.
  for (const int endless : {zero, ends[0]}) {
    // EXPECT_EXIT runs the block in a child process. The alarm's signal kills the child if the
    // prompt has not returned within ten seconds, and _Exit leaves without running destructors, so
    // the child exits with 0 only when the answer is Ok(false).
    EXPECT_EXIT(
        {
          ::alarm(10);
          const Outcome outcome = ask("", io(endless));
          std::_Exit(outcome.answer && !*outcome.answer ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
  ::close(zero);
  ::close(ends[0]);
  ::close(ends[1]);
}

// A record that is already current makes ensure_tos_accepted return true with nothing fetched or
// printed, and the file stays byte for byte as it was. Since nothing is fetched, the stored hash
// "1" is never compared with any terms.
TEST(EnsureTosAccepted, CurrentAcceptanceAsksNothing) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  const fs::path record = home.path() / ".orvane" / "tos.json";
  const std::string text = tos_acceptance_json({true, "2026-01-26", "5", "1"});
  write_file(record, text);
  int fetches = 0;
  std::ostringstream prompt;
  // Starts from the default I/O, so the record path comes from HOME; only the fetcher and the
  // prompt stream are replaced.
  ConsentIo io = default_consent_io();
  io.fetch_terms = [&fetches]() -> base::Result<std::string> {
    ++fetches;
    return std::string("terms");
  };
  io.prompt = &prompt;
  const auto accepted = ensure_tos_accepted(io);
  EXPECT_EQ(prompt.str(), "");
  EXPECT_EQ(fetches, 0);
  ASSERT_TRUE(accepted);
  EXPECT_TRUE(*accepted);
  EXPECT_EQ(read_file(record), text);
}

}  // namespace
}  // namespace orvane::online
