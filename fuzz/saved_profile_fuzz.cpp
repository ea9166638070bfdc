// libFuzzer target: a saved profile's file text, as the store reads it, and
// everything the program does with a record it read: `profile show` and
// `profile list`, the unit conversion of a trajectory run, and the saved
// drag curve and BC bands. A record whose numbers are all finite must be
// written and read back to the same record, and every rendering must keep
// the file's control characters off the terminal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "base/value_enums.h"
#include "commands/drag_helpers.h"
#include "commands/profile/profile_commands.h"
#include "fuzz/printable.h"
#include "profiles/profile_data.h"
#include "profiles/profile_store.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvane;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto profile = profiles::profile_from_json(text);
  if (!profile) {
    if (profile.error().empty()) std::abort();
    return 0;
  }
  require_printable(commands::render_profile_show(*profile));
  require_printable(commands::render_profile_list(std::vector<profiles::ProfileData>{*profile}));
  if (!profiles::first_non_finite_field(*profile).has_value()) {
    auto again = profiles::profile_from_json(profiles::profile_to_json(*profile));
    if (!again || !(*again == *profile)) std::abort();
  }
  for (const auto units : {base::UnitSystem::Metric, base::UnitSystem::Imperial}) {
    (void)profiles::convert_profile_units(*profile, units);
  }
  if (profile->drag_curve) (void)commands::drag_table_from_profile(*profile->drag_curve);
  if (profile->bc_segments) (void)commands::bc_segments_from_profile(*profile->bc_segments);
  return 0;
}
