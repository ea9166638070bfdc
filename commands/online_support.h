// What `trajectory` and `true-velocity` share of the online services: the
// warning for a plain http:// address off this machine, the fall-back
// warning after a failed request, and the BC5D download with its warnings.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "online/api_client.h"

namespace orvane::cli {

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

}  // namespace orvane::cli
