// libFuzzer target: solve-json request decoding and resolution on arbitrary
// text, as the transport hands it over (valid UTF-8 only). Every outcome must
// be a value; an error envelope must always be writable.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/json_io.h"
#include "contract/solve_json.h"
#include "contract/solve_resolution_v1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (orvane::base::json_io::find_invalid_utf8(text)) return 0;
  auto request = orvane::contract::solve_json::decode_solve_request_v1(text);
  if (!request) {
    (void)orvane::contract::solve_json::write_error_envelope_compact(request.error());
    return 0;
  }
  auto resolved = orvane::contract::solve_json::resolve_request_v1(*request);
  if (!resolved) (void)orvane::contract::solve_json::write_error_envelope_compact(resolved.error());
  return 0;
}
