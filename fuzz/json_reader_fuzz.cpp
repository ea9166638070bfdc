// libFuzzer target: the JSON reader and compact writer on arbitrary bytes.
// Whatever is read must be written and read back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/json_io.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)orvane::base::json_io::find_invalid_utf8(text);
  auto value = orvane::base::json_io::parse_json(text);
  if (!value) return 0;
  const std::string written = orvane::base::json_io::write_compact(*value);
  auto again = orvane::base::json_io::parse_json(written);
  if (!again || orvane::base::json_io::write_compact(*again) != written) std::abort();
  return 0;
}
