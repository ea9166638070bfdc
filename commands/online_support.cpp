#include "commands/online_support.h"

#include "base/std_streams.h"
#include "online/bc_table_download.h"
#include "online/http_exchange.h"

namespace orvane::cli {
namespace {

constexpr const char* kContinuingWithoutBc5d = "         Continuing without BC5D correction table.\n";

}  // namespace

void warn_if_plain_http(std::string_view url) {
  if (const auto warning = online::plain_http_warning(url)) standard_error() << *warning << '\n';
}

void warn_api_fallback(const online::ApiError& error) {
  standard_error() << "Warning: API request failed: " << error.display() << '\n'
                   << "Falling back to local calculation...\n\n";
}

std::optional<std::filesystem::path> download_bc5d_table(std::string_view base_url, bool force_refresh,
                                                         double caliber_in) {
  warn_if_plain_http(base_url);
  auto downloader = online::Bc5dDownloader::create(base_url, force_refresh);
  if (!downloader) {
    standard_error() << "Warning: BC5D table download failed: " << downloader.error().display() << '\n'
                     << kContinuingWithoutBc5d;
    return std::nullopt;
  }
  auto path = downloader->ensure_table(caliber_in);
  if (!path) {
    standard_error() << "Warning: " << path.error().display() << '\n' << kContinuingWithoutBc5d;
    return std::nullopt;
  }
  return std::move(path).value();
}

}  // namespace orvane::cli
