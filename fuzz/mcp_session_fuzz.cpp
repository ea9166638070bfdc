// libFuzzer target: the MCP server on a whole input of arbitrary bytes, read
// through its line framing (line ends, empty and unfinished lines, invalid
// UTF-8). The session must end with status 0 at the end of input, and write
// at most one reply per line, each one compact JSON-RPC 2.0 object on a line
// of its own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/json_io.h"
#include "contract/mcp_command.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile input;
  static MemoryFile output;
  input.hold(data, size);
  output.hold(nullptr, 0);
  const int status = orvane::mcp_command::run_session(input.descriptor_at_start(), output.descriptor_at_start());
  if (status != 0) std::abort();
  const std::string_view sent(reinterpret_cast<const char*>(data), size);
  std::size_t lines_in = 0;
  for (std::size_t at = 0; at < sent.size(); ++lines_in) {
    const std::size_t end = sent.find('\n', at);
    at = end == std::string_view::npos ? sent.size() : end + 1;
  }
  const std::string replies = output.contents();
  if (!replies.empty() && replies.back() != '\n') std::abort();
  std::size_t lines_out = 0;
  for (std::size_t at = 0; at < replies.size(); ++lines_out) {
    const std::size_t end = replies.find('\n', at);
    auto reply = orvane::json_io::parse_json(std::string_view(replies).substr(at, end - at));
    if (!reply || !reply->is_object() || reply->value("jsonrpc", "") != "2.0") std::abort();
    at = end + 1;
  }
  if (lines_out > lines_in) std::abort();
  return 0;
}
