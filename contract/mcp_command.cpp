/*
 * Serves a line-delimited JSON-RPC 2.0 session over two file descriptors. LineReader cuts the
 * input into lines and enforces the size limit and the UTF-8 check; handle_line validates each
 * line and dispatches it through run_method; write_message sends each reply as one compact JSON
 * line. Requests without an id are notifications and get no reply, and malformed input gets an
 * error reply with a null id while the session goes on. run_session returns 0 at end of input and
 * 1 when reading or writing fails.
 */
#include "contract/mcp_command.h"

#include <unistd.h>

#include <cstring>
#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/fd_io.h"
#include "base/json_io.h"
#include "base/version.h"
#include "contract/mcp_messages.h"

namespace orvane::contract::mcp_command {

namespace {

using nlohmann::json;

constexpr const char kDefaultProtocolVersion[] = "2025-06-18";
// Sent in place of a reply whose serialization throws, so the peer still gets one line per reply.
constexpr const char kFallbackLine[] =
    R"({"jsonrpc":"2.0","id":null,"error":{"code":-32603,"message":"internal error"}})";

json success_response(json id, json result) {
  json reply = json::object();
  reply["id"] = std::move(id);
  reply["jsonrpc"] = "2.0";
  reply["result"] = std::move(result);
  return reply;
}

json initialize_result(const std::optional<json>& params) {
  std::string version = kDefaultProtocolVersion;
  if (params && params->is_object()) {
    auto it = params->find("protocolVersion");
    // The client's protocolVersion is echoed back when it is a string; a missing or non-string
    // value, or params that are not an object, keep the default.
    if (it != params->end() && it->is_string()) version = it->get<std::string>();
  }
  json result = json::object();
  result["capabilities"] = json{{"tools", json::object()}};
  result["protocolVersion"] = std::move(version);
  result["serverInfo"] = json{{"name", "orvane-engine"}, {"version", base::kVersion}};
  return result;
}

struct MethodOutcome {
  // handle_line reads result whenever error is empty, so every path of run_method has to set one
  // of the two.
  std::optional<json> result;
  std::optional<RpcError> error;
};

MethodOutcome run_method(const std::string& method, const std::optional<json>& params) {
  if (method == "initialize") return {initialize_result(params), std::nullopt};
  if (method == "ping") return {json::object(), std::nullopt};
  if (method == "tools/list") return {tool_list(), std::nullopt};
  if (method == "tools/call") {
    ToolCallOutcome outcome = handle_tools_call(params);
    return {std::move(outcome.result), std::move(outcome.error)};
  }
  return {std::nullopt, RpcError{-32601, "method not found: " + method, std::nullopt}};
}

// A boolean, object or array id makes the request invalid.
bool valid_id(const json& id) { return id.is_null() || id.is_number() || id.is_string(); }

// How reading one line ended.
enum class LineOutcome { Text, EndOfInput, ReadError, OverLong, InvalidUtf8 };

// Reads lines through a fixed buffer; an over-long line is dropped chunk by
// chunk as it arrives.
class LineReader {
 public:
  // The buffer is only a read window: begin_ and end_ mark its unconsumed bytes, and one line may
  // span many refills.
  explicit LineReader(int fd) : fd_(fd), buffer_(64 * 1024, '\0') {}

  LineOutcome next(std::string& line, std::string& read_error) {
    line.clear();
    bool over_long = false;
    for (;;) {
      if (begin_ == end_) {
        base::Result<std::size_t> n = base::io::read_some(fd_, buffer_.data(), buffer_.size());
        if (!n) {
          read_error = n.error();
          return LineOutcome::ReadError;
        }
        begin_ = 0;
        end_ = *n;
        // At end of input, a final line without a newline is still returned; EndOfInput comes only
        // when nothing is pending.
        if (end_ == 0) {
          if (over_long) return LineOutcome::OverLong;
          if (line.empty()) return LineOutcome::EndOfInput;
          return finish(line);
        }
      }
      const char* start = buffer_.data() + begin_;
      const std::size_t available = end_ - begin_;
      const void* found = std::memchr(start, '\n', available);
      const std::size_t take = found ? static_cast<std::size_t>(static_cast<const char*>(found) - start) : available;
      if (!over_long) {
        // Once a line would pass kLineLimitBytes, its text is dropped and its memory released, and
        // the rest is consumed without being stored until the newline, so memory is bounded by the
        // limit rather than by the line.
        if (line.size() + take > kLineLimitBytes) {
          line.clear();
          line.shrink_to_fit();
          over_long = true;
        } else {
          line.append(start, take);
        }
      }
      // Only '\n' ends a line, and it is not kept, so a preceding '\r' stays in the text; an empty
      // line comes back as empty Text and draws a parse error.
      if (found) {
        begin_ += take + 1;
        if (over_long) return LineOutcome::OverLong;
        return finish(line);
      }
      begin_ = end_;
    }
  }

 private:
  static LineOutcome finish(const std::string& line) {
    // The UTF-8 check runs on the whole assembled line, so a character split across reads is
    // judged once it is complete.
    return !base::json_io::find_invalid_utf8(line) ? LineOutcome::Text : LineOutcome::InvalidUtf8;
  }

  int fd_;
  std::string buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace

json error_response(json id, std::int64_t code, std::string message, std::optional<json> data) {
  json error = json::object();
  error["code"] = code;
  if (data) error["data"] = std::move(*data);
  error["message"] = std::move(message);
  json reply = json::object();
  reply["error"] = std::move(error);
  reply["id"] = std::move(id);
  reply["jsonrpc"] = "2.0";
  return reply;
}

bool write_message(int output_fd, const json& message) {
  std::string line;
  try {
    line = base::json_io::write_compact(message);
  } catch (...) {
    line = kFallbackLine;
  }
  line.push_back('\n');
  return base::io::write_all(output_fd, line);
}

std::optional<json> handle_line(std::string_view line) {
  base::Result<json, base::json_io::ParseError> parsed = base::json_io::parse_json(line);
  if (!parsed) return error_response(nullptr, -32700, "parse error: " + parsed.error().message());
  const json& message = *parsed;
  // A top-level array is rejected here with -32600.
  if (!message.is_object()) return error_response(nullptr, -32600, "invalid request: expected a JSON object");

  auto id_it = message.find("id");
  const bool has_id = id_it != message.end();
  json id = has_id ? *id_it : json(nullptr);
  auto method_it = message.find("method");
  auto version_it = message.find("jsonrpc");
  const bool method_ok = method_it != message.end() && method_it->is_string();
  const bool version_ok = version_it != message.end() && version_it->is_string() && *version_it == "2.0";
  // An invalid request is answered even without an id; its id is echoed only when it is of a valid
  // kind.
  if (!method_ok || !version_ok || !valid_id(id))
    return error_response(valid_id(id) ? id : json(nullptr), -32600,
                          "invalid request: expected a JSON-RPC 2.0 request or notification");

  std::optional<json> params;
  if (auto it = message.find("params"); it != message.end()) params = *it;
  // Notifications end here: their method is never run and nothing is sent back, even when the
  // method is unknown.
  if (!has_id) return std::nullopt;

  MethodOutcome outcome;
  // Any exception from a method becomes a -32603 reply for that id instead of ending the session.
  try {
    outcome = run_method(method_it->get<std::string>(), params);
  } catch (...) {
    return error_response(std::move(id), -32603, "internal error");
  }
  if (outcome.error)
    return error_response(std::move(id), outcome.error->code, std::move(outcome.error->message),
                          std::move(outcome.error->data));
  return success_response(std::move(id), std::move(*outcome.result));
}

int run_session(int input_fd, int output_fd) {
  LineReader reader(input_fd);
  std::string line;
  std::string read_error;
  for (;;) {
    std::optional<json> reply;
    switch (reader.next(line, read_error)) {
      case LineOutcome::EndOfInput:
        return 0;
      case LineOutcome::ReadError:
        (void)write_message(output_fd, error_response(nullptr, -32603, "failed to read from stdin: " + read_error));
        return 1;
      case LineOutcome::OverLong:
        reply = error_response(nullptr, -32700, "message exceeds the 1048576-byte line limit");
        break;
      case LineOutcome::InvalidUtf8:
        reply = error_response(nullptr, -32700, "message is not valid UTF-8");
        break;
      case LineOutcome::Text:
        reply = handle_line(line);
        break;
    }
    if (reply && !write_message(output_fd, *reply)) return 1;
  }
}

int run_stdio() { return run_session(STDIN_FILENO, STDOUT_FILENO); }

}  // namespace orvane::contract::mcp_command
