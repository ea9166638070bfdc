// libFuzzer target: solve-json as a whole, from the bytes on its standard
// input to the envelope and status: any bytes (not only valid UTF-8 or
// JSON) must be answered by one compact JSON envelope line and one of the
// statuses 0 (answered), 2 (rejected) or 3 (limit or failed solve); reading
// a file cannot fail, so status 1 would mean an internal error.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "base/json_io.h"
#include "contract/solve_json_command.h"
#include "fuzz/memory_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile input;
  input.hold(data, size);
  const auto answer = orvane::contract::solve_json_command::run_transport(input.descriptor_at_start());
  if (answer.status != 0 && answer.status != 2 && answer.status != 3) std::abort();
  if (answer.envelope.find('\n') != std::string::npos) std::abort();
  auto envelope = orvane::base::json_io::parse_json(answer.envelope);
  if (!envelope || !envelope->is_object()) std::abort();
  return 0;
}
