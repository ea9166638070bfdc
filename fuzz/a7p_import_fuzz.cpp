// libFuzzer target: the .a7p reader and import mapping on arbitrary bytes.
// Whatever parses must map or fail with a message, and its report must
// render without a control character from the file reaching the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/printable.h"
#include "profiles/a7p/a7p.h"
#include "profiles/a7p_import.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto document = orvane::profiles::profile_import::a7p::parse_a7p(bytes);
  if (!document) {
    if (document.error().text().empty()) std::abort();
    return 0;
  }
  auto imported = orvane::profiles::map_a7p_to_profile(*document, std::nullopt);
  if (!imported) return 0;
  require_printable(orvane::profiles::render_import_report(imported->report));
  if (!orvane::profiles::first_non_finite_field(imported->profile).has_value()) {
    const std::string json = orvane::profiles::profile_to_json(imported->profile);
    if (!orvane::profiles::profile_from_json(json)) std::abort();
  }
  return 0;
}
