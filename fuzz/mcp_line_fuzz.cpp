// libFuzzer target: the MCP server's handling of one line (valid UTF-8, as the
// line reader hands it over). Every reply must be writable as one line, and
// a tool result must never be the internal-error envelope: whatever a client
// sends is answered as a request fault or a failed solve.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "contract/mcp_command.h"

namespace {

bool is_internal_error_result(const nlohmann::json& reply) {
  const auto result = reply.find("result");
  if (result == reply.end() || !result->is_object()) return false;
  const auto content = result->find("content");
  if (content == result->end() || !content->is_array() || content->empty()) return false;
  const auto text = content->front().find("text");
  if (text == content->front().end() || !text->is_string()) return false;
  auto envelope = orvane::base::json_io::parse_json(text->get<std::string>());
  if (!envelope || !envelope->is_object()) return false;
  const auto error = envelope->find("error");
  return error != envelope->end() && error->is_object() && error->value("code", "") == "internal_error";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos || orvane::base::json_io::find_invalid_utf8(line)) return 0;
  auto reply = orvane::contract::mcp_command::handle_line(line);
  if (!reply) return 0;
  if (orvane::base::json_io::write_compact(*reply).find('\n') != std::string::npos) std::abort();
  if (is_internal_error_result(*reply)) std::abort();
  return 0;
}
