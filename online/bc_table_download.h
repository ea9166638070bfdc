// Downloads of caliber-specific BC5D tables into a per-user cache.
//
// The download server publishes `manifest.json`: a `tables` object whose
// member names are caliber keys (engine::bc_table_5d::caliber_key: 308 for .308) and whose values name the table's
// `file`, its `size` and its CRC-32 as eight lower-case hex digits. The
// cache is `$XDG_CACHE_HOME/orvane-engine/bc5d` when that variable is an
// absolute path, else `~/.cache/orvane-engine/bc5d`; missing directories
// are created with mode 0700.
//
// ensure_table(caliber, progress) fetches the manifest (once per downloader, 60 s,
// statuses 400-599 fail, at most 10 MiB), checks every entry in byte order
// of the keys, picks the entry of the caliber's key, reuses the cached file
// while its CRC-32 matches (unless the downloader forces a refresh), and
// otherwise downloads the table (60 s), checks its CRC-32 and stores it. It
// gives the path of the verified file; its progress lines and the
// stale-cache warning go to `progress` (standard error for the commands).
//
// Beyond the manifest's own rules:
//   - the requested entry's `file` must be one of the names a BC5D table of
//     that key is looked up by (bc5d_{key}.bin, bc5d_{key:03}.bin,
//     bc5d_0{key}.bin), so that a table can never land under another name;
//   - a table is refused when the manifest claims more than
//     kMaxTableBytes, and a download is cut off once the decoded body passes
//     that size (the CRC-32 decides whether a table within it is good);
//   - a downloaded table is written to a temporary file in the cache and
//     renamed into place, so a good cached table is never truncated; the
//     temporary name matches no table name pattern.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace orvane::online {

inline constexpr std::chrono::seconds kDownloadTimeLimit{60};
inline constexpr std::uint64_t kMaxTableBytes = 256ULL * 1024 * 1024;

struct Bc5dDownloadError {
  enum class Kind { Network, Io, ChecksumMismatch, NoTable, ManifestParse, CacheDir };
  Kind kind = Kind::Network;
  std::string text;                // Network, Io, ManifestParse, CacheDir
  std::string expected, got;       // ChecksumMismatch
  double caliber = 0.0;            // NoTable, inches
  std::vector<double> available;   // NoTable, inches, ascending

  // "Network error: {}", "IO error: {}", "Checksum mismatch: expected {},
  // got {}", "No BC5D table available for caliber {:.3} ({:.1}mm)\n
  // Available calibers: .224, .338", "Manifest parse error: {}",
  // "Cache directory error: {}".
  std::string display() const;
};

struct Bc5dTableEntry {
  std::string file;
  std::uint64_t size = 0;
  std::string crc32;
};

struct Bc5dManifest {
  std::string version;    // "unknown" when absent
  std::string generated;  // "unknown" when absent
  std::map<std::string, Bc5dTableEntry> tables;
};

// The manifest read from its body; errors are ManifestParse.
base::Result<Bc5dManifest, Bc5dDownloadError> bc5d_manifest_from_body(std::string_view body);

// The CRC-32 (ISO-HDLC, as zlib) of the bytes as eight lower-case hex digits.
std::string crc32_hex(std::string_view bytes);

class Bc5dDownloader {
 public:
  // Resolves and creates the cache directory; makes no request.
  static base::Result<Bc5dDownloader, Bc5dDownloadError> create(std::string_view base_url, bool force_refresh);

  base::Result<std::filesystem::path, Bc5dDownloadError> ensure_table(double caliber_in, std::ostream& progress);

  const std::string& base_url() const { return base_url_; }
  const std::filesystem::path& cache_dir() const { return cache_dir_; }

 private:
  Bc5dDownloader(std::string base_url, std::filesystem::path cache_dir, bool force_refresh)
      : base_url_(std::move(base_url)), cache_dir_(std::move(cache_dir)), force_refresh_(force_refresh) {}
  base::Result<const Bc5dManifest*, Bc5dDownloadError> manifest();

  std::string base_url_;
  std::filesystem::path cache_dir_;
  std::optional<Bc5dManifest> manifest_;
  bool force_refresh_ = false;
};

}  // namespace orvane::online
