// The store of saved profiles: one JSON file per profile, named after the
// profile ("<name>.json"), in ~/.orvane/profiles/ (created, with its parents,
// by every operation that finds it).
//
// Names become file names, so every operation first refuses a name that could
// reach outside the store: the empty name, "." and "..", and names holding
// "/", "\" or a control character (NUL included).
//
// Saving writes the whole file atomically (base/atomic_file.h), so a failed
// save leaves the previous profile intact, and a profile file that is a
// symbolic link (a store kept in a dotfiles folder) is saved through the
// link, while a path that holds something else (a named pipe, a device) is
// refused and left as it is. A record the store could not read back is refused before
// anything is written: one with a number that is not finite, or one whose
// file would be larger than kMaxProfileFileBytes.
//
// A profile file is read only when it is a regular file (after following
// symbolic links) of at most kMaxProfileFileBytes: listing leaves anything
// else out without a word, as it does with files it cannot read, and
// loading refuses it with an error naming the path (base/whole_file.h).
// Errors are message texts: the store's own ("Profile 'x' not found. ..."),
// the JSON reader's (with line and column) or the operating system's, which
// names the file or the store's directory it is about ("'PATH': Is a
// directory (os error 21)").
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/value_enums.h"
#include "profiles/profile_data.h"

namespace orvane::profiles {

// A saved profile is a few hundred bytes; anything past this is not one.
inline constexpr std::size_t kMaxProfileFileBytes = 1 << 20;

// ~/.orvane/profiles, made to exist.
base::Result<std::filesystem::path> get_profiles_dir();

// Ok when `name` may be used as a profile name, else the reason.
base::Result<void> check_profile_name(std::string_view name);

// Ok when save_profile would write the record, else its refusal: a name
// the store refuses, or a record it could not read back.
base::Result<void> check_profile_saveable(const ProfileData& profile);

// Writes the record to the file named after its `name`; gives that path.
base::Result<std::filesystem::path> save_profile(const ProfileData& profile);

// The record stored under `name`, unchanged.
base::Result<ProfileData> load_profile(std::string_view name);

// The record stored under `name` with its numbers in `units` and `units`
// naming that system.
base::Result<ProfileData> load_profile_for_units(std::string_view name, base::UnitSystem units);

// The conversion step of load_profile_for_units on a record in memory.
base::Result<ProfileData> convert_profile_units(ProfileData profile, base::UnitSystem units);

// Every readable record of the store, ordered by name (byte order, stable);
// files that cannot be read or parsed are left out silently.
base::Result<std::vector<ProfileData>> list_profiles();

// Removes the file of the profile stored under `name`.
base::Result<void> delete_profile(std::string_view name);

}  // namespace orvane::profiles
