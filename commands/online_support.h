// What `trajectory` and `true-velocity` share of the online services: the
// warning for a plain http:// address off this machine, the fall-back
// warning after a failed request, and the BC5D download with its warnings.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/bc_table_5d.h"
#include "online/api_client.h"

namespace orvane::commands {

// Writes the warning of online::plain_http_warning, if any, to standard error.
void warn_if_plain_http(std::string_view url);

// "Warning: API request failed: {}\nFalling back to local calculation...\n\n".
void warn_api_fallback(const online::ApiError& error);

// The BC5D table of the caliber from the download server at `base_url`, into
// the cache: the path of the verified table file, or nothing after
// "Warning: ..." and "         Continuing without BC5D correction table."
// on standard error (a failure never stops the command).
std::optional<std::filesystem::path> download_bc5d_table(std::string_view base_url, bool force_refresh,
                                                         double caliber_in);

// Where a command takes its BC5D table from: a directory the user named, or
// a table file that a download has just verified.
struct Bc5dSource {
  std::optional<std::filesystem::path> directory;
  std::optional<std::filesystem::path> verified_file;
};

// --bc-table-dir when given (nothing is downloaded then); else, with
// --bc-table-auto, the table downloaded into the cache; else nothing, as
// after a failed download (which has warned).
std::optional<Bc5dSource> bc5d_source(const std::optional<std::filesystem::path>& table_dir, bool auto_download,
                                      std::string_view download_url, bool force_refresh, double caliber_in);

// The table manager over the source. A downloaded table is read from the
// verified file itself and from nothing else: another file of the cache that
// matches the caliber's names (an older download under another spelling of
// the key) is never taken in its place, even when the verified file fails
// to load.
engine::bc_table_5d::Bc5dTableManager bc5d_manager(const Bc5dSource& source, double caliber_in);

}  // namespace orvane::commands
