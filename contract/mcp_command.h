// `orvane mcp`: a Model Context Protocol server speaking JSON-RPC 2.0 over
// standard input and output, one message per line (at most 1,048,576 bytes
// before the line feed; a longer line is skipped as it arrives, never held
// whole). Methods: initialize, ping, tools/list and tools/call with the tools
// `solve` (one solve-json v1 request) and `engine_info`. Replies are one
// compact JSON line each with the keys of every object in byte order, written
// before the next line is read. Valid notifications are not answered. No
// state is kept between messages. Status 0 at the end of input, 1 when
// reading the input or writing a reply fails.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace orvane::contract::mcp_command {

inline constexpr std::size_t kLineLimitBytes = 1048576;

// The whole server on the process's standard input and output.
int run_stdio();

// The server loop on any pair of file descriptors.
int run_session(int input_fd, int output_fd);

// The reply to one complete line of valid UTF-8 (the line feed removed), or
// nothing for a notification that is dropped.
std::optional<nlohmann::json> handle_line(std::string_view line);

// Writes the reply as one compact line and reports whether it got out.
bool write_message(int output_fd, const nlohmann::json& message);

}  // namespace orvane::contract::mcp_command
