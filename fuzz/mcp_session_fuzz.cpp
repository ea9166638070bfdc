// libFuzzer target: the MCP server on a whole input of arbitrary bytes, read
// through its line framing (line ends, empty and unfinished lines, invalid
// UTF-8). The session must end with status 0 at the end of input, and write
// at most one reply per line, each one compact JSON-RPC 2.0 object on a line
// of its own. An input that starts with the byte 0xFF is a line body instead:
// it is repeated past the line limit, so that the over-long line spans many
// reads, and then sent once more as a line of its own. The over-long line
// must be answered with the parse error and dropped, and the line after it
// handled as usual.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "contract/mcp_command.h"
#include "fuzz/memory_file.h"

namespace {

// The over-long form of a line body: repeated until it passes the line
// limit, a line feed, and the body once more.
std::string over_long_then(std::string_view body) {
  std::string text;
  text.reserve(orvane::contract::mcp_command::kLineLimitBytes + 2 * body.size() + 1);
  while (text.size() <= orvane::contract::mcp_command::kLineLimitBytes) text += body;
  text += '\n';
  text += body;
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile input;
  static MemoryFile output;
  std::string_view sent(reinterpret_cast<const char*>(data), size);
  const bool over_long = size > 1 && data[0] == 0xFF && sent.find('\n') == std::string_view::npos;
  std::string long_input;
  if (over_long) {
    long_input = over_long_then(sent.substr(1));
    sent = long_input;
  }
  input.hold(reinterpret_cast<const std::uint8_t*>(sent.data()), sent.size());
  output.hold(nullptr, 0);
  const int status =
      orvane::contract::mcp_command::run_session(input.descriptor_at_start(), output.descriptor_at_start());
  if (status != 0) std::abort();
  std::size_t lines_in = 0;
  for (std::size_t at = 0; at < sent.size(); ++lines_in) {
    const std::size_t end = sent.find('\n', at);
    at = end == std::string_view::npos ? sent.size() : end + 1;
  }
  const std::string replies = output.contents();
  if (!replies.empty() && replies.back() != '\n') std::abort();
  constexpr std::string_view kOverLongReply =
      R"({"error":{"code":-32700,"message":"message exceeds the 1048576-byte line limit"},)";
  if (over_long && !replies.starts_with(kOverLongReply)) std::abort();
  std::size_t lines_out = 0;
  for (std::size_t at = 0; at < replies.size(); ++lines_out) {
    const std::size_t end = replies.find('\n', at);
    auto reply = orvane::base::json_io::parse_json(std::string_view(replies).substr(at, end - at));
    if (!reply || !reply->is_object() || reply->value("jsonrpc", "") != "2.0") std::abort();
    at = end + 1;
  }
  if (lines_out > lines_in) std::abort();
  return 0;
}
