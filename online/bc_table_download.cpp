/*
 * Fetches BC5D tables listed in a JSON manifest on a server and keeps them in a local cache
 * directory. Bc5dDownloader::create picks the directory ($XDG_CACHE_HOME when absolute, else
 * ~/.cache, then orvane-engine/bc5d) and creates it owner-only when absent. manifest() downloads
 * and parses the manifest on first use and keeps it for later calls. ensure_table maps a caliber
 * to its manifest entry and checks the entry's file name and declared size. It returns the cached
 * file when its CRC-32 matches, and otherwise downloads the table, checks it and writes it
 * atomically; every failure becomes one Bc5dDownloadError kind, worded by display().
 */
#include "online/bc_table_download.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/atomic_file.h"
#include "base/home_directory.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "base/whole_file.h"
#include "engine/bc_table_5d.h"
#include "online/http_exchange.h"

namespace orvane::online {
namespace {

// Fetched from {base}/manifest.json, next to the table files it lists.
constexpr const char* kManifestName = "manifest.json";
// A text taken from the manifest (a key, a file name, a checksum) is shown
// at most this long in a message.
constexpr std::size_t kShownManifestTextBytes = 256;

// Only kind and text are set; the checksum, caliber and list fields keep their defaults.
Bc5dDownloadError error_of(Bc5dDownloadError::Kind kind, std::string text) {
  Bc5dDownloadError error;
  error.kind = kind;
  error.text = std::move(text);
  return error;
}

Bc5dDownloadError manifest_error(std::string text) {
  return error_of(Bc5dDownloadError::Kind::ManifestParse, std::move(text));
}

// A failed exchange as the downloader reports it; a failed body read is
// worded by the caller.
Bc5dDownloadError network_error(const HttpFailure& failure) {
  using Kind = HttpFailure::Kind;
  std::string text;
  // A time-out and an operating-system error get a "Connection failed" wording; every other
  // failure kind passes the exchange's own text unchanged.
  switch (failure.kind) {
    case Kind::TimedOut:
      text = "Connection failed: timed out";
      break;
    case Kind::OsError:
      text = "Connection failed: " + failure.text;
      break;
    default:
      text = failure.text;
  }
  return error_of(Bc5dDownloadError::Kind::Network, std::move(text));
}

// A name must have no '/' and must not be "." or "..", so that appending it to the cache directory
// or the base URL names one entry directly under it.
bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// A key that reads as a 32-bit signed decimal integer (optional sign, digits).
std::optional<std::int32_t> key_as_integer(std::string_view key) {
  std::string_view digits = key;
  // std::from_chars rejects a leading '+', so one is stripped here; "+7620" reads as 7620, while
  // "7620x" and values beyond 32 bits give nullopt.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  // After stripping '+', a key like "+-5" would parse as -5, so a plus followed by a minus is
  // refused.
  if (key.front() == '+' && digits.front() == '-') return std::nullopt;
  return value;
}

// NaN gives 0, values outside the int32 range are clamped to its ends, and others are truncated
// toward zero.
std::int32_t saturated_i32(double value) {
  if (std::isnan(value)) return 0;
  if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min())) {
    return std::numeric_limits<std::int32_t>::min();
  }
  if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return static_cast<std::int32_t>(value);
}

std::optional<std::filesystem::path> cache_root() {
  // Only an absolute XDG_CACHE_HOME is used; a relative one falls back to the home directory, and
  // with neither there is no cache root.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg);
  }
  if (const auto home = base::io::home_directory()) return *home / ".cache";
  return std::nullopt;
}

// Creates every missing directory of `path` with mode 0700 (owner only).
base::Result<void> create_private_directories(const std::filesystem::path& path) {
  std::filesystem::path partial;
  // Each prefix of the path is made in turn; EEXIST is accepted, so ancestors that already exist
  // pass, and they keep their existing mode.
  for (const auto& part : path) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return base::Err(std::string(std::strerror(errno)));
  }
  return {};
}

}  // namespace

// Only the Network text is passed through base::printable_text, and the manifest's expected
// checksum is bounded by kShownManifestTextBytes; Io, ManifestParse and CacheDir texts are printed
// as they are.
std::string Bc5dDownloadError::display() const {
  switch (kind) {
    case Kind::Network:
      return "Network error: " + base::printable_text(text);
    case Kind::Io:
      return "IO error: " + text;
    case Kind::ChecksumMismatch:
      return "Checksum mismatch: expected " + printable_server_text(expected, kShownManifestTextBytes) + ", got " +
             got;
    case Kind::NoTable: {
      std::string list;
      for (const double value : available) {
        if (!list.empty()) list += ", ";
        // Each available caliber is listed in key form after a dot: key 308, held as 0.308, is
        // shown as ".308".
        list += base::concat({".", std::to_string(saturated_i32(value * 1000.0))});
      }
      // The requested caliber is shown in inches with three decimals, and in millimetres with one.
      return "No BC5D table available for caliber " + base::format_fixed(caliber, 3) + " (" +
             base::format_fixed(caliber * base::kMillimetresPerInch, 1) + "mm)\nAvailable calibers: " + list;
    }
    case Kind::ManifestParse:
      return "Manifest parse error: " + text;
    case Kind::CacheDir:
      return "Cache directory error: " + text;
  }
  return {};
}

// Standard zlib CRC-32 printed as eight zero-padded lowercase hex digits ("00000000" for no
// bytes); it is compared byte for byte with the manifest's crc32 text.
std::string crc32_hex(std::string_view bytes) {
  uLong crc = ::crc32_z(0L, Z_NULL, 0);
  crc = ::crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  char digits[9];
  std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(crc));
  return digits;
}

base::Result<Bc5dManifest, Bc5dDownloadError> bc5d_manifest_from_body(std::string_view body) {
  // UTF-8 is checked before parsing so the error can give a line and column.
  if (const auto fault = base::json_io::find_invalid_utf8(body)) {
    return base::Err(manifest_error("Failed to parse JSON: invalid UTF-8 at line " + std::to_string(fault->line) +
                              " column " + std::to_string(fault->column)));
  }
  auto document = base::json_io::parse_json(body);
  if (!document) return base::Err(manifest_error("Failed to parse JSON: " + document.error().message()));
  const nlohmann::json& top = *document;
  Bc5dManifest manifest;
  // A missing, non-string or non-object value gives "unknown" rather than an error; only 'tables'
  // is mandatory.
  const auto text_or_unknown = [&](const char* name) {
    const auto found = top.is_object() ? top.find(name) : top.end();
    return found != top.end() && found->is_string() ? found->get<std::string>() : std::string("unknown");
  };
  manifest.version = text_or_unknown("version");
  manifest.generated = text_or_unknown("generated");
  const auto tables = top.is_object() ? top.find("tables") : top.end();
  if (tables == top.end() || !tables->is_object()) return base::Err(manifest_error("Missing 'tables' field"));
  // nlohmann::json keeps members sorted by name, so entries are judged in
  // byte order of their keys and the first faulty one is reported.
  // Named members rather than a structured binding: the lambdas below use
  // them, which older compilers refuse for a binding.
  for (const auto& item : tables->items()) {
    const std::string& key = item.key();
    const auto& entry = item.value();
    const auto missing = [&](const char* field) {
      return base::Err(manifest_error("Missing '" + std::string(field) + "' for caliber " +
                                printable_server_text(key, kShownManifestTextBytes)));
    };
    // A table entry that is not an object makes every lookup miss, so it is reported as missing
    // 'file'.
    const auto member = [&](const char* name) { return entry.is_object() ? entry.find(name) : entry.end(); };
    const auto file = member("file");
    if (file == entry.end() || !file->is_string() || !is_plain_file_name(file->get<std::string>())) {
      return missing("file");
    }
    const auto size = member("size");
    // Only a non-negative integer counts, so a negative or fractional size is reported as missing.
    if (size == entry.end() || !size->is_number_unsigned()) return missing("size");
    const auto crc = member("crc32");
    if (crc == entry.end() || !crc->is_string()) return missing("crc32");
    manifest.tables[key] = {file->get<std::string>(), size->get<std::uint64_t>(), crc->get<std::string>()};
  }
  return manifest;
}

// symlink_status is used, so any entry at the path, even a link whose target is missing, counts as
// present; only an absent path is created, and an existing one is used as found.
base::Result<Bc5dDownloader, Bc5dDownloadError> Bc5dDownloader::create(std::string_view base_url, bool force_refresh) {
  const auto root = cache_root();
  if (!root) return base::Err(error_of(Bc5dDownloadError::Kind::CacheDir, "Could not determine cache directory"));
  std::filesystem::path directory = *root / "orvane-engine" / "bc5d";
  std::error_code ignored;
  if (!std::filesystem::exists(std::filesystem::symlink_status(directory, ignored))) {
    if (auto created = create_private_directories(directory); !created) {
      return base::Err(error_of(Bc5dDownloadError::Kind::CacheDir,
                          "Failed to create cache directory " + directory.string() + ": " + created.error()));
    }
  }
  return Bc5dDownloader(without_trailing_slashes(base_url), std::move(directory), force_refresh);
}

base::Result<const Bc5dManifest*, Bc5dDownloadError> Bc5dDownloader::manifest() {
  // Only a successful parse is kept, so after a failure the next call fetches the manifest again.
  if (manifest_) return &*manifest_;
  HttpRequest request;
  request.url = base_url_ + "/" + kManifestName;
  request.time_limit = kDownloadTimeLimit;
  request.body_limit = kTextBodyLimitBytes;
  request.error_statuses_fail = true;
  auto response = perform_exchange(request);
  if (!response) {
    const HttpFailure& failure = response.error();
    // A body that could not be read is reported as a manifest parse error here, while the same
    // failure for a table download is a network error.
    if (failure.kind == HttpFailure::Kind::BodyRead) {
      return base::Err(manifest_error("Failed to parse JSON: " + base::printable_text(failure.text)));
    }
    return base::Err(network_error(failure));
  }
  auto parsed = bc5d_manifest_from_body(response->body);
  if (!parsed) return base::Err(std::move(parsed).error());
  manifest_ = std::move(parsed).value();
  return &*manifest_;
}

base::Result<std::filesystem::path, Bc5dDownloadError> Bc5dDownloader::ensure_table(double caliber_in,
                                                                          std::ostream& progress) {
  auto loaded = manifest();
  if (!loaded) return base::Err(std::move(loaded).error());
  const Bc5dManifest& manifest = **loaded;

  const std::int32_t key = engine::bc_table_5d::caliber_key(caliber_in);
  // The lookup uses the plain decimal text of the key, so a manifest key such as "+308" never
  // matches, though key_as_integer still lists it among the available calibers.
  const auto found = manifest.tables.find(std::to_string(key));
  if (found == manifest.tables.end()) {
    Bc5dDownloadError error;
    error.kind = Bc5dDownloadError::Kind::NoTable;
    error.caliber = caliber_in;
    for (const auto& [name, entry] : manifest.tables) {
      if (const auto integer = key_as_integer(name)) error.available.push_back(*integer / 1000.0);
    }
    // Sorted ascending because the manifest's key order is byte order, not numeric order.
    std::sort(error.available.begin(), error.available.end());
    return base::Err(std::move(error));
  }
  const Bc5dTableEntry& entry = found->second;
  const auto names = engine::bc_table_5d::table_file_names(key);
  // The manifest may only name one of this caliber's own table file names; any other name is
  // refused before anything is fetched.
  if (std::find(names.begin(), names.end(), entry.file) == names.end()) {
    std::string expected;
    for (std::size_t i = 0; i < names.size(); ++i) {
      // Skips a name already seen earlier in the list, so each expected name is listed once, in
      // first-seen order.
      if (std::find(names.begin(), names.begin() + i, names[i]) != names.begin() + i) continue;
      expected += (expected.empty() ? "" : ", ") + names[i];
    }
    return base::Err(manifest_error("File '" + printable_server_text(entry.file, kShownManifestTextBytes) +
                              "' for caliber " + std::to_string(key) + " is not a table name of that caliber (" +
                              expected + ")"));
  }
  // This checks the size the manifest declares; the download itself is capped separately by
  // body_limit.
  if (entry.size > kMaxTableBytes) {
    return base::Err(manifest_error("Table for caliber " + std::to_string(key) + " is " + std::to_string(entry.size) +
                              " bytes, more than the " + std::to_string(kMaxTableBytes) + " accepted"));
  }

  const std::filesystem::path cache_path = cache_dir_ / entry.file;
  std::error_code ignored;
  // With force_refresh the cache is never read. A cached file that cannot be read falls through to
  // the download without a warning; only a checksum mismatch prints one.
  if (!force_refresh_ && std::filesystem::exists(std::filesystem::symlink_status(cache_path, ignored))) {
    if (auto cached = base::io::read_regular_file(cache_path, kMaxTableBytes)) {
      if (crc32_hex(*cached) == entry.crc32) return cache_path;
      progress << "Warning: Cached table checksum mismatch, re-downloading...\n";
    }
  }

  progress << "Downloading BC5D table: " << entry.file << "...\n";
  HttpRequest request;
  request.url = base_url_ + "/" + entry.file;
  request.time_limit = kDownloadTimeLimit;
  request.body_limit = kMaxTableBytes;
  request.error_statuses_fail = true;
  auto response = perform_exchange(request);
  if (!response) {
    const HttpFailure& failure = response.error();
    if (failure.kind == HttpFailure::Kind::BodyRead) {
      return base::Err(error_of(Bc5dDownloadError::Kind::Network, "Failed to read response: " + failure.text));
    }
    return base::Err(network_error(failure));
  }
  // The checksum is checked before anything is written, so a table that fails it never reaches the
  // cache path.
  const std::string got = crc32_hex(response->body);
  if (got != entry.crc32) {
    Bc5dDownloadError error;
    error.kind = Bc5dDownloadError::Kind::ChecksumMismatch;
    error.expected = entry.crc32;
    error.got = got;
    return base::Err(std::move(error));
  }
  if (auto written = base::io::write_file_atomically(cache_path, response->body, base::io::Unreplaceable::Refuse);
      !written) {
    return base::Err(error_of(Bc5dDownloadError::Kind::Io, base::io::error_naming_file(cache_path, written.error())));
  }
  // The size reported is the length of the downloaded body, not the size the manifest declares.
  progress << "Downloaded " << entry.file << " (" << response->body.size() << " bytes)\n";
  return cache_path;
}

}  // namespace orvane::online
