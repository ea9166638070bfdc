// Files read and written whole: the atomic writer keeps what the path names
// (regular file, link, pipe), the guarded reader refuses what is not a
// regular file of bounded size without blocking.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "base/atomic_file.h"
#include "base/home_directory.h"
#include "base/whole_file.h"
#include "support/fifo_watchdog.h"
#include "support/run_orvane.h"

namespace orvane::base::io {
namespace {
namespace fs = std::filesystem;

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

mode_t permission_bits(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Sets the umask for the test's lifetime.
class ScopedUmask {
 public:
  explicit ScopedUmask(mode_t mask) : previous_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(previous_); }

 private:
  mode_t previous_;
};

// Only the target's name is ever made: no temporary file survives.
void expect_only(const fs::path& directory, std::set<std::string> names) {
  std::set<std::string> found;
  for (const auto& entry : fs::directory_iterator(directory)) found.insert(entry.path().filename().string());
  EXPECT_EQ(found, names);
}

constexpr Unreplaceable kRefuse = Unreplaceable::Refuse;
constexpr Unreplaceable kInPlace = Unreplaceable::WriteInPlace;

class AtomicWrite : public ::testing::Test {
 protected:
  testing::TempHome dir_;
  fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(AtomicWrite, NewFileGetsTheUmaskModeAndReplacedFileKeepsItsMode) {
  ScopedUmask mask(027);
  ASSERT_TRUE(write_file_atomically(at("new.txt"), "one", kRefuse).ok());
  EXPECT_EQ(contents(at("new.txt")), "one");
  EXPECT_EQ(permission_bits(at("new.txt")), 0640u);

  ::chmod(at("new.txt").c_str(), 0604);
  ASSERT_TRUE(write_file_atomically(at("new.txt"), "two", kRefuse).ok());
  EXPECT_EQ(contents(at("new.txt")), "two");
  EXPECT_EQ(permission_bits(at("new.txt")), 0604u);
  expect_only(dir_.path(), {"new.txt"});
}

TEST_F(AtomicWrite, ANameThatFitsIsWrittenHoweverLongItIs) {
  const std::string name = std::string(251, 'n') + ".pdf";  // 255 bytes, the usual limit
  ASSERT_TRUE(write_file_atomically(at(name), "card", kInPlace).ok());
  EXPECT_EQ(contents(at(name)), "card");
  expect_only(dir_.path(), {name});
}

TEST_F(AtomicWrite, ALinkStaysALinkAndItsTargetGetsTheBytes) {
  fs::create_directories(at("dotfiles"));
  std::ofstream(at("dotfiles/real.json")) << "old";
  ::chmod(at("dotfiles/real.json").c_str(), 0600);
  fs::create_symlink("dotfiles/real.json", at("relative.json"));
  fs::create_symlink(at("relative.json"), at("chained.json"));

  ASSERT_TRUE(write_file_atomically(at("chained.json"), "new", kRefuse).ok());
  EXPECT_TRUE(fs::is_symlink(at("chained.json")));
  EXPECT_TRUE(fs::is_symlink(at("relative.json")));
  EXPECT_EQ(contents(at("dotfiles/real.json")), "new");
  EXPECT_EQ(permission_bits(at("dotfiles/real.json")), 0600u);
  expect_only(at("dotfiles"), {"real.json"});

  // A link that leads nowhere makes the file it names.
  fs::create_symlink("dotfiles/later.json", at("dangling.json"));
  ASSERT_TRUE(write_file_atomically(at("dangling.json"), "made", kRefuse).ok());
  EXPECT_TRUE(fs::is_symlink(at("dangling.json")));
  EXPECT_EQ(contents(at("dotfiles/later.json")), "made");

  fs::create_symlink("loop-b", at("loop-a"));
  fs::create_symlink("loop-a", at("loop-b"));
  auto looped = write_file_atomically(at("loop-a"), "x", kRefuse);
  ASSERT_FALSE(looped.ok());
  EXPECT_NE(looped.error().find("os error 40"), std::string::npos) << looped.error();
}

std::string read_available(int fd) {
  char buffer[64] = {};
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  return std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

TEST_F(AtomicWrite, AnOutputPipeIsWrittenInPlaceForItsReader) {
  ASSERT_TRUE(testing::make_fifo(at("pipe")));
  // The reader is open before the write, so opening for writing never waits.
  const int reader = ::open(at("pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(write_file_atomically(at("pipe"), "through the pipe", kInPlace).ok());
  EXPECT_EQ(read_available(reader), "through the pipe");
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(at("pipe")));
  expect_only(dir_.path(), {"pipe"});

  // As /dev/stdout leads to /proc/self/fd/1 and on to "pipe:[N]", a name
  // no program can open: the path as given reaches the pipe.
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  fs::create_symlink("/proc/self/fd/" + std::to_string(ends[1]), at("stdout"));
  const auto written = write_file_atomically(at("stdout"), "down the pipe", kInPlace);
  ::close(ends[1]);
  EXPECT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(read_available(ends[0]), "down the pipe");
  ::close(ends[0]);

  auto full = write_file_atomically("/dev/full", "card", kInPlace);
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error(), "No space left on device (os error 28)");
}

TEST_F(AtomicWrite, AFileOfTheProgramsOwnThatIsAPipeIsRefusedAtOnce) {
  ASSERT_TRUE(testing::make_fifo(at("tos.json")));
  fs::create_symlink("tos.json", at("link.json"));
  for (const char* name : {"tos.json", "link.json"}) {
    SCOPED_TRACE(name);
    Result<void> written;
    EXPECT_TRUE(testing::returns_without_waiting(
        at("tos.json"), [&] { written = write_file_atomically(at(name), "{}", kRefuse); }));
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), "'" + at(name).string() + "' exists and is not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(at("tos.json")));
  expect_only(dir_.path(), {"tos.json", "link.json"});
}

class AtomicWriteFailure : public AtomicWrite, public ::testing::WithParamInterface<Unreplaceable> {};

TEST_P(AtomicWriteFailure, LeavesNothingBehind) {
  const Unreplaceable policy = GetParam();
  fs::create_directories(at("folder"));
  auto directory = write_file_atomically(at("folder"), "x", policy);
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error(), "Is a directory (os error 21)");
  auto missing_parent = write_file_atomically(at("absent/file"), "x", policy);
  ASSERT_FALSE(missing_parent.ok());
  EXPECT_EQ(missing_parent.error(), "No such file or directory (os error 2)");
  auto too_long = write_file_atomically(at(std::string(256, 'n')), "x", policy);
  ASSERT_FALSE(too_long.ok());
  EXPECT_EQ(too_long.error(), "File name too long (os error 36)");
  expect_only(dir_.path(), {"folder"});
}

// Writes `bytes` to `path` with the file size limited to 4 KiB, reports the
// result on standard error and ends the process: 0 when the write failed.
[[noreturn]] void write_under_a_size_limit(const fs::path& path, const std::string& bytes) {
  ::signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead of ending the process
  const rlimit limit{4096, 4096};
  ::setrlimit(RLIMIT_FSIZE, &limit);
  const auto written = write_file_atomically(path, bytes, Unreplaceable::Refuse);
  std::fputs(written.ok() ? "written" : written.error().c_str(), stderr);
  std::_Exit(written.ok() ? 1 : 0);
}

// A write cut off by the file-size limit fails after the temporary file holds
// part of the bytes: the error is the system's, the temporary file is gone
// and the old file is whole. The limit is lowered in a forked child only.
TEST_F(AtomicWrite, AWriteCutOffMidwayRemovesItsTemporaryFileAndKeepsTheOldOne) {
  std::ofstream(at("card.pdf")) << "the old card";
  EXPECT_EXIT(write_under_a_size_limit(at("card.pdf"), std::string(64 * 1024, 'x')),
              ::testing::ExitedWithCode(0), "File too large \\(os error 27\\)");
  EXPECT_EQ(contents(at("card.pdf")), "the old card");
  expect_only(dir_.path(), {"card.pdf"});
}

// In a forked child: gives up root for an ordinary user (a test run without
// root is held by permission bits already), writes `bytes` to `path`,
// reports the outcome on standard error, "written" or the error, and exits 0.
[[noreturn]] void write_without_root(const fs::path& path, const std::string& bytes, Unreplaceable unreplaceable) {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(testing::kUnprivilegedId) != 0 ||
                           ::setuid(testing::kUnprivilegedId) != 0)) {
    std::fputs("could not give up root", stderr);
    std::_Exit(1);
  }
  const auto written = write_file_atomically(path, bytes, unreplaceable);
  std::fputs(written.ok() ? "written" : written.error().c_str(), stderr);
  std::_Exit(0);
}

// A file the writer may write in a directory it may not change: a read-only
// directory, and a sticky world-writable one holding another user's file
// (as in /tmp). An output the user named is written in place and cut to its
// new length; a file of the program's own keeps its content and the error.
TEST_F(AtomicWrite, AFileWhoseDirectoryRefusesTheReplacement) {
  const bool root = ::geteuid() == 0;
  fs::permissions(dir_.path(), fs::perms(0755));
  const std::string old_content = "the old content, longer than the new";
  const struct {
    const char* directory;
    mode_t mode;
    Unreplaceable unreplaceable;
    const char* outcome;
    std::string content;
  } cases[] = {
      {"read-only", 0555, kInPlace, "written", "new"},
      {"read-only", 0555, kRefuse, "Permission denied \\(os error 13\\)", old_content},
      {"sticky", 01777, kInPlace, "written", "new"},
      {"sticky", 01777, kRefuse, "Operation not permitted \\(os error 1\\)", old_content},
  };
  int made = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.directory) + (c.unreplaceable == kRefuse ? ", refused" : ", in place"));
    if ((c.mode & S_ISVTX) != 0 && !root) {
      std::printf("skipped: another user's file in a sticky directory needs root to be made\n");
      continue;
    }
    const fs::path directory = at(c.directory + std::to_string(++made));
    fs::create_directories(directory);
    std::ofstream(directory / "card.pdf") << old_content;
    ASSERT_EQ(::chmod((directory / "card.pdf").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(directory.c_str(), c.mode), 0);
    EXPECT_EXIT(write_without_root(directory / "card.pdf", "new", c.unreplaceable), ::testing::ExitedWithCode(0),
                c.outcome);
    EXPECT_EQ(contents(directory / "card.pdf"), c.content);
    expect_only(directory, {"card.pdf"});
    ::chmod(directory.c_str(), 0755);  // so that the test's directory can be removed
  }
}

INSTANTIATE_TEST_SUITE_P(EitherKindOfFile, AtomicWriteFailure,
                         ::testing::Values(Unreplaceable::Refuse, Unreplaceable::WriteInPlace));

class RegularFileRead : public ::testing::Test {
 protected:
  testing::TempHome dir_;
  fs::path at(const std::string& name) const { return dir_.path() / name; }
};

TEST_F(RegularFileRead, ReadsUpToTheCapAndRefusesOneByteMore) {
  std::ofstream(at("four")) << "1234";
  fs::create_symlink("four", at("link"));
  EXPECT_EQ(read_regular_file(at("four"), 4).value(), "1234");
  EXPECT_EQ(read_regular_file(at("link"), 4).value(), "1234");
  EXPECT_EQ(read_regular_file(at("four"), 3).error(), "'" + at("four").string() + "' is larger than 3 bytes");
  std::ofstream(at("empty"));
  EXPECT_EQ(read_regular_file(at("empty"), 0).value(), "");
}

TEST_F(RegularFileRead, SpecialFilesAreRefusedWithoutWaiting) {
  // Opening a pipe with no writer would wait forever; reading a link to an
  // endless device would never end.
  ASSERT_TRUE(testing::make_fifo(at("pipe")));
  fs::create_symlink("pipe", at("pipe-link"));
  EXPECT_TRUE(testing::returns_without_waiting(at("pipe"), [&] {
    EXPECT_EQ(read_regular_file(at("pipe"), 100).error(), "'" + at("pipe").string() + "' is not a regular file");
    EXPECT_EQ(read_regular_file(at("pipe-link"), 100).error(),
              "'" + at("pipe-link").string() + "' is not a regular file");
    EXPECT_EQ(RegularFileReader::open(at("pipe"), 100).error(), "'" + at("pipe").string() + "' is not a regular file");
  }));
  fs::create_directories(at("folder"));
  EXPECT_EQ(read_regular_file(at("folder"), 100).error(), "Is a directory (os error 21)");
  EXPECT_EQ(RegularFileReader::open(at("folder"), 100).error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_regular_file(at("absent"), 100).error(), "No such file or directory (os error 2)");
}

TEST_F(RegularFileRead, ASparseFileOverTheCapIsRefusedBeforeItIsRead) {
  const int fd = ::open(at("sparse").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{1} << 40), 0);  // a terabyte of holes
  ::close(fd);
  EXPECT_EQ(read_regular_file(at("sparse"), 100).error(), "'" + at("sparse").string() + "' is larger than 100 bytes");
}

TEST_F(RegularFileRead, TheBufferedReaderStopsPastItsCap) {
  const std::string text = std::string(20000, 'a') + "bc";
  std::ofstream(at("text")) << text;
  {
    auto reader = RegularFileReader::open(at("text"), text.size());
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(reader->size_at_open(), text.size());
    EXPECT_EQ(reader->get(), 'a');
    std::string rest(text.size(), '\0');
    // Larger than the buffer: read straight through, to the end and no further.
    auto got = reader->read(rest.data(), rest.size());
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(rest.substr(0, *got), text.substr(1));
    EXPECT_EQ(reader->position(), text.size());
    EXPECT_EQ(reader->get(), RegularFileReader::kEnd);
    EXPECT_FALSE(reader->failure());
  }
  auto capped = RegularFileReader::open(at("text"), text.size() - 1);
  ASSERT_TRUE(capped.ok());
  std::string held;
  for (int c = capped->get(); c != RegularFileReader::kEnd; c = capped->get()) held.push_back(static_cast<char>(c));
  EXPECT_LT(held.size(), text.size());
  EXPECT_EQ(capped->failure(), "'" + at("text").string() + "' is larger than 20001 bytes");

}

TEST(FileErrors, AFileTheUserNamedIsNamedOnce) {
  EXPECT_EQ(error_naming_file("out/card.pdf", "No such file or directory (os error 2)"),
            "'out/card.pdf': No such file or directory (os error 2)");
  EXPECT_EQ(error_naming_file("fifo", "'fifo' is not a regular file"), "'fifo' is not a regular file");
  EXPECT_EQ(error_naming_file("a", "'ab' is not a regular file"), "'a': 'ab' is not a regular file");
}

TEST(HomeDirectory, TheVariableWinsWhenSetAndNotEmpty) {
  const char* saved = std::getenv("HOME");
  const std::string previous = saved ? saved : "";
  ::setenv("HOME", "/somewhere/else", 1);
  EXPECT_EQ(home_directory(), fs::path("/somewhere/else"));
  // Empty counts as unset: the user database answers (or nobody does).
  ::setenv("HOME", "", 1);
  EXPECT_NE(home_directory(), std::optional<fs::path>(fs::path("")));
  if (saved) ::setenv("HOME", previous.c_str(), 1);
  else ::unsetenv("HOME");
}

}  // namespace
}  // namespace orvane::base::io
