// The JSON-RPC pieces that the MCP server's loop (mcp_command.cpp) and its
// tools (mcp_tools.cpp) share: the error of a failed method or tool call, the
// error response that carries one, and the tools' answers (the tools/list
// result, the solve tool's input schema, tools/call). The server itself is
// declared in contract/mcp_command.h; this header holds JSON values and so
// includes the whole of <nlohmann/json.hpp>, which the program's other users
// of the server need not compile.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace orvane::contract::mcp_command {

struct RpcError {
  std::int64_t code = 0;
  std::string message;
  std::optional<nlohmann::json> data;
};

nlohmann::json error_response(nlohmann::json id, std::int64_t code, std::string message,
                              std::optional<nlohmann::json> data = std::nullopt);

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

}  // namespace orvane::contract::mcp_command
