/*
 * Console helpers for the online features. They print warnings on standard error for plain-HTTP
 * URLs and API fallbacks. They also turn a BC5D table, either from a given directory or freshly
 * downloaded, into a Bc5dSource and then into a table manager. A failed download never ends the
 * command: it prints a warning followed by the continuing line and yields nullopt, so the caller
 * proceeds without the correction table.
 */
#include "commands/online_support.h"

#include "base/std_streams.h"
#include "online/bc_table_download.h"
#include "online/http_exchange.h"

namespace orvane::commands {
namespace {

// The nine leading spaces align this line under the text after "Warning: ".
constexpr const char* kContinuingWithoutBc5d = "         Continuing without BC5D correction table.\n";

}  // namespace

void warn_if_plain_http(std::string_view url) {
  // Prints only when plain_http_warning returns a message.
  if (const auto warning = online::plain_http_warning(url)) base::standard_error() << *warning << '\n';
}

void warn_api_fallback(const online::ApiError& error) {
  base::standard_error() << "Warning: API request failed: " << error.display() << '\n'
                   << "Falling back to local calculation...\n\n";
}

std::optional<std::filesystem::path> download_bc5d_table(std::string_view base_url, bool force_refresh,
                                                         double caliber_in) {
  // The warning comes before any request to the URL.
  warn_if_plain_http(base_url);
  auto downloader = online::Bc5dDownloader::create(base_url, force_refresh);
  if (!downloader) {
    base::standard_error() << "Warning: BC5D table download failed: " << downloader.error().display() << '\n'
                     << kContinuingWithoutBc5d;
    return std::nullopt;
  }
  auto path = downloader->ensure_table(caliber_in, base::standard_error());
  if (!path) {
    base::standard_error() << "Warning: " << path.error().display() << '\n' << kContinuingWithoutBc5d;
    return std::nullopt;
  }
  return std::move(path).value();
}

std::optional<Bc5dSource> bc5d_source(const std::optional<std::filesystem::path>& table_dir, bool auto_download,
                                      std::string_view download_url, bool force_refresh, double caliber_in) {
  // An explicit directory takes precedence over auto-download, and it carries no verified file.
  if (table_dir) return Bc5dSource{*table_dir, std::nullopt};
  if (!auto_download) return std::nullopt;
  auto file = download_bc5d_table(download_url, force_refresh, caliber_in);
  // A downloaded path without a parent cannot supply a directory, so it is dropped.
  if (!file || !file->has_parent_path()) return std::nullopt;
  return Bc5dSource{file->parent_path(), *file};
}

engine::bc_table_5d::Bc5dTableManager bc5d_manager(const Bc5dSource& source, double caliber_in) {
  // A plain directory source lets the manager use that directory. A verified file builds a manager
  // with no directory and loads just that file.
  if (!source.verified_file) return engine::bc_table_5d::Bc5dTableManager(source.directory);
  engine::bc_table_5d::Bc5dTableManager manager(std::nullopt);
  // A failure shows later as "no table" in the segment report.
  (void)manager.load_table_file(caliber_in, *source.verified_file);
  return manager;
}

}  // namespace orvane::commands
