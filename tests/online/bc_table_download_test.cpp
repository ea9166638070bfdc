// The BC5D downloader: the manifest's rules, the caliber key, the error
// texts, and downloads into a temporary cache from the local stub service
// (reuse, stale copies, refresh, wrong checksums, refused entries).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "base/atomic_file.h"
#include "online/bc_table_download.h"
#include "online_test_support.h"
#include "support/engine_fixtures.h"
#include "support/fifo_watchdog.h"
#include "support/run_orvane.h"
#include "support/stub_service.h"

namespace orvane::online {
namespace {

namespace fs = std::filesystem;
using orvane::testing::StubResponse;
using orvane::testing::StubService;
using orvane::testing::read_file;
using testing_support::ScopedEnv;
using TempDir = orvane::testing::TempHome;


// Builds one manifest table entry as JSON text. The size is spliced in unquoted, so callers can
// pass "1.5", "-1" or "\"1\"" to get a fractional, negative or string size. publish_table keeps
// the default 10 for a 1004-byte body, and its downloads are still expected to succeed.
std::string entry(const std::string& file, const std::string& crc, const std::string& size = "10") {
  return R"({"file": ")" + file + R"(", "size": )" + size + R"(, "crc32": ")" + crc + R"("})";
}

// The empty input gives zero, and the check string "123456789" gives cbf43926. The result is eight
// lower-case hex digits, which the upper-case case below relies on.
TEST(Bc5dChecksum, Crc32OfIsoHdlc) {
  EXPECT_EQ(crc32_hex(""), "00000000");
  EXPECT_EQ(crc32_hex("123456789"), "cbf43926");
}

TEST(Bc5dManifestBody, EntriesAreJudgedInKeyOrder) {
  // The numeric version 3 is not taken as text, so version falls back to "unknown", as does the
  // absent "generated". The text key "abc" with size 0 is still accepted by the parser; only the
  // lookup later skips such keys.
  auto good = bc5d_manifest_from_body(R"({"version": 3, "tables": {"308": )" + entry("bc5d_308.bin", "cbf43926") +
                                      R"(, "abc": )" + entry("x.bin", "0", "0") + "}}");
  ASSERT_TRUE(good) << good.error().display();
  EXPECT_EQ(good->version, "unknown");
  EXPECT_EQ(good->generated, "unknown");
  EXPECT_EQ(good->tables.at("308").crc32, "cbf43926");

  // Only a prefix of the display is compared, because for the last case the JSON parser's own
  // message follows the fixed text.
  struct Case {
    std::string body;
    std::string display;
  };
  // An array instead of an object fails as a missing 'tables' field. An empty file name, a name
  // with a slash, and ".." fail as a missing 'file'. Size must be a non-negative integer, and
  // crc32 must be a string. The escape character in a key is shown as U+FFFD, so no terminal
  // control sequence reaches the text. Trailing data after the object fails the parse.
  const Case cases[] = {
      {"[]", "Manifest parse error: Missing 'tables' field"},
      {R"({"tables": []})", "Manifest parse error: Missing 'tables' field"},
      {R"({"tables": {"308": )" + entry("", "0") + "}}", "Manifest parse error: Missing 'file' for caliber 308"},
      {R"({"tables": {"308": )" + entry("a/b", "0") + "}}", "Manifest parse error: Missing 'file' for caliber 308"},
      {R"({"tables": {"308": )" + entry("..", "0") + "}}", "Manifest parse error: Missing 'file' for caliber 308"},
      {R"({"tables": {"308": )" + entry("x", "0", "1.5") + "}}", "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": )" + entry("x", "0", "-1") + "}}", "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": )" + entry("x", "0", "\"1\"") + "}}", "Manifest parse error: Missing 'size' for caliber 308"},
      {R"({"tables": {"308": {"file": "x", "size": 1, "crc32": 5}}})",
       "Manifest parse error: Missing 'crc32' for caliber 308"},
      // "224" sorts before "308": the first faulty entry in byte order is named.
      {R"({"tables": {"308": )" + entry("", "0") + R"(, "224": {"file": "x"}}})",
       "Manifest parse error: Missing 'size' for caliber 224"},
      {R"({"tables": {"a\u001b[2Jb": {}}})", "Manifest parse error: Missing 'file' for caliber a\xEF\xBF\xBD[2Jb"},
      {"{\"tables\": {}} {}", "Manifest parse error: Failed to parse JSON: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto manifest = bc5d_manifest_from_body(c.body);
    ASSERT_FALSE(manifest);
    // substr with c.display.size() keeps the comparison to the expected prefix even when the
    // actual text is longer.
    EXPECT_EQ(manifest.error().display().substr(0, c.display.size()), c.display);
  }
}

TEST(Bc5dDownloadError, NoTableText) {
  Bc5dDownloadError error;
  error.kind = Bc5dDownloadError::Kind::NoTable;
  error.caliber = 0.308;
  error.available = {0.224, 0.338};
  EXPECT_EQ(error.display(), "No BC5D table available for caliber 0.308 (7.8mm)\nAvailable calibers: .224, .338");
  error.available.clear();
  EXPECT_EQ(error.display(), "No BC5D table available for caliber 0.308 (7.8mm)\nAvailable calibers: ");
}

// Members initialise in declaration order: home must exist before the two ScopedEnv read its path.
// They are destroyed in reverse, so the variables are restored before the temporary directory
// goes. With XDG_CACHE_HOME set, the cache lands under xdg/orvane-engine/bc5d.
class Downloader : public ::testing::Test {
 protected:
  TempDir home;
  ScopedEnv home_env{"HOME", home.path().string()};
  ScopedEnv xdg_env{"XDG_CACHE_HOME", (home.path() / "xdg").string()};
  StubService stub;
  // Four header bytes plus 1000 gives the 1004 bytes reported in the progress text.
  std::string table = std::string("BC5D") + std::string(1000, '\x01');
  fs::path cache = home.path() / "xdg" / "orvane-engine" / "bc5d";

  // Replaces the stub's manifest answer each call, so one test can publish several manifests in
  // turn.
  void publish(const std::string& tables_json) {
    StubResponse manifest;
    manifest.body = R"({"version": "1", "tables": )" + tables_json + "}";
    stub.on("/bc5d/manifest.json", manifest);
  }
  void publish_table(const std::string& file = "bc5d_308.bin") {
    // The entry's checksum is computed from the exact body served, so a download of it verifies.
    publish(R"({"308": )" + entry(file, crc32_hex(table)) + "}");
    StubResponse body;
    body.body = table;
    stub.on("/bc5d/" + file, body);
  }
  struct Outcome {
    base::Result<fs::path, Bc5dDownloadError> path;
    std::string err;
  };
  // A new downloader is created per call, so each fetch asks for the manifest again. The doubled
  // trailing slash in the base URL must be stripped, or the stub paths would not match. Progress
  // output is captured as err.
  Outcome fetch(double caliber = 0.308, bool refresh = false) {
    auto downloader = Bc5dDownloader::create(stub.url() + "/bc5d//", refresh);
    EXPECT_TRUE(downloader);
    std::ostringstream progress;
    auto path = downloader->ensure_table(caliber, progress);
    return {std::move(path), progress.str()};
  }
};

TEST_F(Downloader, DownloadsOnceThenReusesTheVerifiedCopy) {
  publish_table();
  Outcome first = fetch();
  ASSERT_TRUE(first.path) << first.path.error().display();
  EXPECT_EQ(*first.path, cache / "bc5d_308.bin");
  EXPECT_EQ(read_file(*first.path), table);
  EXPECT_EQ(first.err, "Downloading BC5D table: bc5d_308.bin...\nDownloaded bc5d_308.bin (1004 bytes)\n");
  struct stat status {};
  // Both the bc5d directory and its orvane-engine parent must be created owner-only (0700).
  ASSERT_EQ(::stat(cache.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat(cache.parent_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);

  // A second run with a verified copy prints nothing and reuses the file. Only the manifest is
  // requested again.
  Outcome second = fetch();
  ASSERT_TRUE(second.path);
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(stub.request_count("/bc5d/manifest.json"), 2u) << "the manifest is fetched every run";
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_308.bin"), 1u);

  // Refresh downloads again even though the copy verifies, without a mismatch warning. No
  // temporary file may remain beside the table afterwards.
  Outcome refreshed = fetch(0.308, true);
  ASSERT_TRUE(refreshed.path);
  EXPECT_EQ(refreshed.err.find("mismatch"), std::string::npos);
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_308.bin"), 2u);
  for (const auto& file : fs::directory_iterator(cache)) EXPECT_EQ(file.path().filename(), "bc5d_308.bin");
}

TEST(Bc5dCache, TemporaryFilesAreNeverTakenForATable) {
  // The table manager takes any file under a caliber's names; a download in
  // progress is written under the atomic write's temporary name instead.
  const std::string pattern(base::io::kTemporaryNamePattern);
  // rfind with position 0 returns 0 only when the pattern starts with "bc5d_", so NE checks that
  // it does not.
  EXPECT_NE(pattern.rfind("bc5d_", 0), 0u);
  EXPECT_NE(pattern.substr(pattern.size() - 4), ".bin");
}

TEST_F(Downloader, StaleCopyIsReplacedAndAGoodCopySurvivesABadDownload) {
  publish_table();
  fs::create_directories(cache);
  // Five bytes of "stale" cannot match the table's checksum, so the cached copy must be detected
  // and replaced.
  std::ofstream(cache / "bc5d_308.bin") << "stale";
  Outcome replaced = fetch();
  ASSERT_TRUE(replaced.path);
  // The warning must be the first thing printed, before the download messages.
  EXPECT_EQ(replaced.err.rfind("Warning: Cached table checksum mismatch, re-downloading...\n", 0), 0u);
  EXPECT_EQ(read_file(cache / "bc5d_308.bin"), table);

  // The server now sends different bytes under the same checksum.
  StubResponse corrupt;
  corrupt.body = "garbage";
  stub.on("/bc5d/bc5d_308.bin", corrupt);
  // refresh forces the download; the checksum is checked before the cached file is replaced.
  Outcome failed = fetch(0.308, true);
  ASSERT_FALSE(failed.path);
  EXPECT_EQ(failed.path.error().display(), "Checksum mismatch: expected " + crc32_hex(table) + ", got " +
                                               crc32_hex("garbage"));
  EXPECT_EQ(read_file(cache / "bc5d_308.bin"), table) << "the good table is kept";
}

TEST_F(Downloader, ANamedPipeInPlaceOfTheCachedTableIsRefusedAndKept) {
  publish_table();
  fs::create_directories(cache);
  const fs::path pipe = cache / "bc5d_308.bin";
  ASSERT_TRUE(orvane::testing::make_fifo(pipe));
  std::optional<Outcome> outcome;
  // Opening a FIFO for reading would block with no writer; the watchdog checks that fetch returns
  // without waiting on the pipe.
  EXPECT_TRUE(orvane::testing::returns_without_waiting(pipe, [&] { outcome = fetch(); }));
  ASSERT_FALSE(outcome->path);
  EXPECT_EQ(outcome->path.error().display(), "IO error: '" + pipe.string() + "' exists and is not a regular file");
  // The pipe is left in place; the downloader does not remove what it refuses.
  EXPECT_TRUE(fs::is_fifo(pipe));
}

TEST_F(Downloader, ADirectoryInPlaceOfTheCachedTableIsNamedInTheError) {
  publish_table();
  const fs::path table_path = cache / "bc5d_308.bin";
  fs::create_directories(table_path);
  const Outcome outcome = fetch();
  ASSERT_FALSE(outcome.path);
  // The OS error text and number for EISDIR are passed through after the path.
  EXPECT_EQ(outcome.path.error().display(), "IO error: '" + table_path.string() + "': Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(table_path));
}

// The checksum is taken over the decoded bytes, since the manifest's crc is of the table itself.
TEST_F(Downloader, GzipBodyIsCheckedDecoded) {
  publish_table();
  StubResponse zipped;
  zipped.body = table;
  zipped.gzip = true;
  stub.on("/bc5d/bc5d_308.bin", zipped);
  Outcome outcome = fetch();
  ASSERT_TRUE(outcome.path) << outcome.path.error().display();
  EXPECT_EQ(read_file(*outcome.path), table);
}

TEST_F(Downloader, RefusedEntriesAndFailures) {
  // Upper-case checksum never matches; nothing is stored.
  publish(R"({"308": )" + entry("bc5d_308.bin", "CBF43926") + "}");
  StubResponse body;
  body.body = "123456789";
  stub.on("/bc5d/bc5d_308.bin", body);
  Outcome upper = fetch();
  ASSERT_FALSE(upper.path);
  EXPECT_EQ(upper.path.error().display(), "Checksum mismatch: expected CBF43926, got cbf43926");
  EXPECT_FALSE(fs::exists(cache / "bc5d_308.bin"));

  // A file name that the table lookup would not find under this caliber.
  publish(R"({"308": )" + entry("bc5d_338.bin", "0") + "}");
  Outcome misnamed = fetch();
  ASSERT_FALSE(misnamed.path);
  EXPECT_EQ(misnamed.path.error().display(),
            "Manifest parse error: File 'bc5d_338.bin' for caliber 308 is not a table name of that caliber "
            "(bc5d_308.bin, bc5d_0308.bin)");
  EXPECT_EQ(stub.request_count("/bc5d/bc5d_338.bin"), 0u);

  // The padded names are accepted for small keys.
  publish(R"({"22": )" + entry("bc5d_022.bin", crc32_hex(table)) + "}");
  StubResponse small;
  small.body = table;
  stub.on("/bc5d/bc5d_022.bin", small);
  Outcome padded = fetch(0.022);
  ASSERT_TRUE(padded.path) << padded.path.error().display();

  // A table larger than anyone needs is refused from its claimed size.
  publish(R"({"308": )" + entry("bc5d_308.bin", "0", "268435457") + "}");
  Outcome huge = fetch();
  ASSERT_FALSE(huge.path);
  EXPECT_EQ(huge.path.error().display(),
            "Manifest parse error: Table for caliber 308 is 268435457 bytes, more than the 268435456 accepted");

  // A body that claims more than the cap is cut off.
  publish(R"({"308": )" + entry("bc5d_308.bin", "0", "10") + "}");
  StubResponse claims;
  claims.claimed_length = 268435457;
  stub.on("/bc5d/bc5d_308.bin", claims);
  Outcome cut = fetch();
  ASSERT_FALSE(cut.path);
  EXPECT_EQ(cut.path.error().display(), "Network error: Failed to read response: response body is larger than "
                                        "268435456 bytes");

  // No entry for the caliber; a text key is left out of the list.
  publish(R"({"224": )" + entry("bc5d_224.bin", "0") + R"(, "338": )" + entry("bc5d_338.bin", "0") +
          R"(, "big": )" + entry("x", "0") + "}");
  Outcome missing = fetch();
  ASSERT_FALSE(missing.path);
  EXPECT_EQ(missing.path.error().display(),
            "No BC5D table available for caliber 0.308 (7.8mm)\nAvailable calibers: .224, .338");

  // A manifest error status surfaces as a network error with the HTTP status.
  stub.on("/bc5d/manifest.json", StubResponse{404, {}, "nope"});
  Outcome not_found = fetch();
  ASSERT_FALSE(not_found.path);
  EXPECT_EQ(not_found.path.error().display(), "Network error: http status: 404");
}

// One downloader fetches the manifest once and serves both calls from it. A base URL without a
// trailing slash also works.
TEST_F(Downloader, ManifestIsKeptByTheDownloaderOnceFetched) {
  publish_table();
  auto downloader = Bc5dDownloader::create(stub.url() + "/bc5d", false);
  ASSERT_TRUE(downloader);
  std::ostringstream progress;
  EXPECT_TRUE(downloader->ensure_table(0.308, progress));
  EXPECT_TRUE(downloader->ensure_table(0.308, progress));
  EXPECT_EQ(stub.request_count("/bc5d/manifest.json"), 1u);
}

TEST(Bc5dCache, DirectoryFromTheEnvironment) {
  TempDir home;
  ScopedEnv home_env("HOME", home.path().string());
  {
    // A relative XDG_CACHE_HOME is ignored and the cache falls back to HOME/.cache. create also
    // makes the directory. The base URL loses its trailing slash.
    ScopedEnv xdg("XDG_CACHE_HOME", "relative/cache");
    auto downloader = Bc5dDownloader::create("https://x/", false);
    ASSERT_TRUE(downloader);
    EXPECT_EQ(downloader->cache_dir(), home.path() / ".cache" / "orvane-engine" / "bc5d");
    EXPECT_TRUE(fs::is_directory(downloader->cache_dir()));
    EXPECT_EQ(downloader->base_url(), "https://x");
  }
  {
    // An empty XDG_CACHE_HOME also falls back to HOME/.cache.
    ScopedEnv xdg("XDG_CACHE_HOME", "");
    auto downloader = Bc5dDownloader::create("https://x", false);
    ASSERT_TRUE(downloader);
    EXPECT_EQ(downloader->cache_dir(), home.path() / ".cache" / "orvane-engine" / "bc5d");
  }
  {
    std::ofstream(home.path() / "file") << "x";
    // Pointing the cache root at a regular file makes directory creation fail. Only the prefix is
    // checked, because the OS reason follows the path.
    ScopedEnv xdg("XDG_CACHE_HOME", (home.path() / "file").string());
    auto downloader = Bc5dDownloader::create("https://x", false);
    ASSERT_FALSE(downloader);
    EXPECT_EQ(downloader.error().display().rfind("Cache directory error: Failed to create cache directory " +
                                                     (home.path() / "file" / "orvane-engine" / "bc5d").string() + ": ",
                                                 0),
              0u)
        << downloader.error().display();
  }
}

}  // namespace
}  // namespace orvane::online
