// The program's version, shown by --version, the solve contract's
// engine_version, the MCP server information and the HTTP user agent.
#pragma once

namespace orvane {
inline constexpr const char* kVersion = "0.25.0";
}  // namespace orvane
