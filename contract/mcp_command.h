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
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvane::mcp_command {

inline constexpr std::size_t kLineLimitBytes = 1048576;

struct RpcError {
  std::int64_t code = 0;
  std::string message;
  std::optional<nlohmann::json> data;
};

// The whole server on the process's standard input and output.
int run_stdio();

// The server loop on any pair of file descriptors.
int run_session(int input_fd, int output_fd);

// The reply to one complete line of valid UTF-8 (the line feed removed), or
// nothing for a notification that is dropped.
std::optional<nlohmann::json> handle_line(std::string_view line);

nlohmann::json error_response(nlohmann::json id, std::int64_t code, std::string message,
                              std::optional<nlohmann::json> data = std::nullopt);

// Writes the reply as one compact line and reports whether it got out.
bool write_message(int output_fd, const nlohmann::json& message);

// tools/call: the tool result, or the error of the call.
struct ToolCallOutcome {
  std::optional<nlohmann::json> result;
  std::optional<RpcError> error;
};
ToolCallOutcome handle_tools_call(const std::optional<nlohmann::json>& params);

// The tools/list result.
nlohmann::json tool_list();

// The JSON Schema of the solve tool's arguments.
nlohmann::json solve_input_schema();

}  // namespace orvane::mcp_command
