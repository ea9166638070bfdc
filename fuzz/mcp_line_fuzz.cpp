// libFuzzer target: the MCP server's handling of one line (valid UTF-8, as the
// line reader hands it over). Every reply must be writable as one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json_io.h"
#include "contract/mcp_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view line(reinterpret_cast<const char*>(data), size);
  if (line.find('\n') != std::string_view::npos || orvane::json_io::find_invalid_utf8(line)) return 0;
  auto reply = orvane::mcp_command::handle_line(line);
  if (reply && orvane::json_io::write_compact(*reply).find('\n') != std::string::npos) std::abort();
  return 0;
}
