// The `profile` command: save, import, list, show and delete saved profiles.
//
// `save` checks --temperature and --pressure for the global unit system,
// builds a record with the numbers as typed (no conversion), stores it and
// confirms on standard error; `import` reads an .a7p file (at most
// kMaxFileBytes), refuses a checksum mismatch under --strict, checks the
// profile name against the store's rules, prints the mapping report and
// saves the metric profile unless --dry-run (a dry run of a profile the
// store would refuse prints its report, then fails with the refusal the
// real import meets); `list` prints a table of every
// profile; `show` prints one profile in a framed box with the unit labels of
// its own unit system; `delete` removes one and confirms on standard error.
// Store errors become the error of the run. Texts read from profile files
// are printed with their control characters replaced.
#pragma once

#include <string>
#include <vector>

#include "commands/command_handlers.h"
#include "commands/command_records.h"
#include "profiles/profile_data.h"

namespace orvane::commands {

CommandOutcome run_profile(Profile&& command, base::UnitSystem units);

// The record `profile save` stores for its options (the temperature and
// pressure already resolved); `created` is the given stamp.
profiles::ProfileData profile_from_save(const ProfileSave& save, base::UnitSystem units, double temperature,
                                        double pressure, std::string created);

// The text `profile list` prints for these profiles.
std::string render_profile_list(const std::vector<profiles::ProfileData>& profiles);

// The text `profile show` prints for one profile.
std::string render_profile_show(const profiles::ProfileData& profile);

}  // namespace orvane::commands
