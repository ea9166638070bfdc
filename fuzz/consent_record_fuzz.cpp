// libFuzzer target: the consent record as read back from its file. Whatever
// is read must be written and read back to the same answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "online/tos_consent.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto record = orvane::online::tos_acceptance_from_json(text);
  if (!record) return 0;
  auto again = orvane::online::tos_acceptance_from_json(orvane::online::tos_acceptance_json(*record));
  if (!again || again->accepted != record->accepted || again->accepted_version != record->accepted_version ||
      again->accepted_at != record->accepted_at || again->terms_hash != record->terms_hash) {
    std::abort();
  }
  return 0;
}
