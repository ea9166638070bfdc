// The program's version, shown by --version, the solve contract's
// engine_version and the MCP server information; online/api_client.h builds
// the HTTP user agent "orvane-cli/<version>" from the same text. The text
// itself comes from the project version in CMakeLists.txt, through the
// header the build generates from cmake/version.h.in.
#pragma once

#include "orvane_version.h"

namespace orvane::base {
inline constexpr const char* kVersion = ORVANE_VERSION_TEXT;
}  // namespace orvane::base
