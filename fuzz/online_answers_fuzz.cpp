// libFuzzer target: what the online services read from the network, on
// arbitrary bytes: the trajectory answer, the true-velocity answer and the
// BC5D manifest, and the printable form of server text. Nothing may crash,
// and printable text must hold no control character.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/unicode_text.h"
#include "online/api_client.h"
#include "online/bc_table_download.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  if (auto answer = orvane::online::trajectory_response_from_body(body); !answer) {
    (void)answer.error().display();
  }
  if (auto answer = orvane::online::true_velocity_response_from_body(body); !answer) {
    (void)answer.error().display();
  }
  if (auto manifest = orvane::online::bc5d_manifest_from_body(body); !manifest) {
    (void)manifest.error().display();
  }
  const std::string shown = orvane::online::ApiError::server_error(500, std::string(body)).display();
  for (const char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) std::abort();
  }
  return 0;
}
