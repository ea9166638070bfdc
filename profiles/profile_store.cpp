/*
 * Keeps each profile as one JSON file named after it, in a profiles directory under the home
 * directory that is created when needed. Every entry point checks the profile name with
 * check_profile_name before a path is built. Saving goes through saveable_profile_text, which
 * refuses a name, a number or a file size that loading would not accept. Loading reads the file
 * under the same size limit, checks its UTF-8 and parses it with profile_from_json;
 * convert_profile_units then rescales the fields that carry units between imperial and metric.
 * Listing reads every .json file in the directory and keeps those that parse.
 */
#include "profiles/profile_store.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/fd_io.h"
#include "base/home_directory.h"
#include "base/json_io.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "base/whole_file.h"

namespace orvane::profiles {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kProfileExtension = ".json";

fs::path profile_path(const fs::path& dir, std::string_view name) {
  // The name is used byte for byte, so "308 Win" becomes "308 Win.json" in the directory.
  return dir / (std::string(name) + std::string(kProfileExtension));
}

base::Result<ProfileData> read_profile_file(const fs::path& path) {
  // Saving is held to the same kMaxProfileFileBytes, so every saved file fits under this limit.
  auto text = base::io::read_regular_file(path, kMaxProfileFileBytes);
  if (!text) return base::Err(base::io::error_naming_file(path, text.error()));
  // The UTF-8 check runs before parsing, and its message does not name the file.
  if (base::json_io::find_invalid_utf8(*text)) return base::Err("stream did not contain valid UTF-8");
  return profile_from_json(*text);
}

// Expects text that is already trimmed and lower-cased.
std::optional<base::UnitSystem> unit_system_named(std::string_view normalised) {
  if (normalised == "metric") return base::UnitSystem::Metric;
  if (normalised == "imperial") return base::UnitSystem::Imperial;
  return std::nullopt;
}

// An absent value stays absent.
void convert_optional(std::optional<double>& value, double (*convert)(double)) {
  if (value) *value = convert(*value);
}

// Each step is one rounding of 64-bit floating point, in this order.
double mass_to_metric(double grains) { return grains * base::kKgPerGrain * base::kGramsPerKilogram; }
// Divides by the factors that mass_to_metric multiplies by, so a round trip can differ from the
// start in the last bits.
double mass_to_imperial(double grams) { return grams * base::kKilogramsPerGram / base::kKgPerGrain; }
double length_to_metric(double inches) { return inches * base::kMetresPerInch * base::kMillimetresPerMetre; }
double length_to_imperial(double mm) { return mm * base::kMetresPerMillimetre / base::kMetresPerInch; }
double feet_to_metres(double feet) { return feet * base::kMetresPerFoot; }
double metres_to_feet(double metres) { return metres / base::kMetresPerFoot; }
double yards_to_metres(double yards) { return yards * base::kMetresPerYard; }
double metres_to_yards(double metres) { return metres / base::kMetresPerYard; }
double inhg_to_hpa(double inhg) { return inhg * base::kHpaPerInHg; }
double hpa_to_inhg(double hpa) { return hpa / base::kHpaPerInHg; }
double mph_to_mps(double mph) { return mph * base::kMetresPerSecondPerMph; }
double mps_to_mph(double mps) { return mps / base::kMetresPerSecondPerMph; }

// The file text of a record the store can read back, or why it cannot.
base::Result<std::string> saveable_profile_text(const ProfileData& profile) {
  // The name is checked first, so an unusable name is reported before any fault in the contents.
  if (auto ok = check_profile_name(profile.name); !ok) return base::Err(ok.error());
  // A NaN or infinity would be written as null, and would then fail to load or come back as a
  // different record.
  if (auto bad = first_non_finite_field(profile)) {
    return base::Err("Profile '" + profile.name + "' cannot be saved: " + *bad +
               " is not a finite number, and the saved file could not be read back");
  }
  std::string text = profile_to_json(profile);
  // A save that could not be loaded again would be lost while reported
  // as done; an import with tens of thousands of BC rows comes to that.
  if (text.size() > kMaxProfileFileBytes) {
    return base::Err("Profile '" + profile.name + "' cannot be saved: its file would be " +
                     std::to_string(text.size()) + " bytes, more than the " + std::to_string(kMaxProfileFileBytes) +
                     " bytes a saved profile may have");
  }
  return text;
}

}  // namespace

base::Result<fs::path> get_profiles_dir() {
  const std::optional<fs::path> home = base::io::home_directory();
  if (!home) return base::Err("Could not determine home directory");
  fs::path dir = *home / ".orvane" / "profiles";
  std::error_code ec;
  // Succeeds when the directory already exists; every operation calls this, so the directory
  // exists before any read, write or listing.
  fs::create_directories(dir, ec);
  if (ec) return base::Err(base::io::error_naming_file(dir, base::io::os_error_text(ec.value())));
  return dir;
}

base::Result<void> check_profile_name(std::string_view name) {
  const std::string shown = base::debug_quote(name);
  if (name.empty()) return base::Err("Invalid profile name " + shown + ": a profile name must not be empty");
  // These two would name the profiles directory itself or its parent rather than a file inside it.
  if (name == "." || name == "..")
    return base::Err("Invalid profile name " + shown + ": \".\" and \"..\" are not names");
  // Bytes are checked one at a time; the bytes of multi-byte UTF-8 characters are all 0x80 or
  // above and pass. "..x" passes, while "a/b" and "a\tb" are refused.
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\') {
      return base::Err("Invalid profile name " + shown + ": a profile name must not contain '/' or '\\'");
    }
    if (byte < 0x20 || byte == 0x7F) {
      return base::Err("Invalid profile name " + shown + ": a profile name must not contain control characters");
    }
  }
  return {};
}

base::Result<void> check_profile_saveable(const ProfileData& profile) {
  // Runs the full save check, including rendering the file text to measure its size, but writes
  // nothing.
  if (auto text = saveable_profile_text(profile); !text) return base::Err(text.error());
  return {};
}

base::Result<fs::path> save_profile(const ProfileData& profile) {
  auto text = saveable_profile_text(profile);
  if (!text) return base::Err(text.error());
  auto dir = get_profiles_dir();
  if (!dir) return base::Err(dir.error());
  fs::path path = profile_path(*dir, profile.name);
  if (auto written = base::io::write_file_atomically(path, *text, base::io::Unreplaceable::Refuse); !written) {
    return base::Err(base::io::error_naming_file(path, written.error()));
  }
  return path;
}

base::Result<ProfileData> load_profile(std::string_view name) {
  if (auto ok = check_profile_name(name); !ok) return base::Err(ok.error());
  auto dir = get_profiles_dir();
  if (!dir) return base::Err(dir.error());
  const fs::path path = profile_path(*dir, name);
  std::error_code ec;
  // An error while checking whether the file exists is also reported as not found.
  if (!fs::exists(path, ec) || ec) {
    return base::Err("Profile '" + std::string(name) +
                     "' not found. Use 'orvane profile list' to see available profiles.");
  }
  return read_profile_file(path);
}

base::Result<ProfileData> convert_profile_units(ProfileData profile, base::UnitSystem units) {
  // " Metric" becomes "metric"; an error shows the normalised text.
  const std::string normalised = base::ascii_lowercase(base::trim_white_space(profile.units));
  const std::optional<base::UnitSystem> stored = unit_system_named(normalised);
  if (!stored) {
    return base::Err("Profile '" + profile.name + "' has unsupported units '" + normalised +
               "'; expected 'imperial' or 'metric'");
  }
  // The record comes back untouched when it is already in the wanted system, with its units text
  // as stored.
  if (*stored == units) return profile;
  const bool to_metric = units == base::UnitSystem::Metric;
  const auto pick = [to_metric](double (*metric)(double), double (*imperial)(double)) {
    return to_metric ? metric : imperial;
  };
  // Muzzle velocity scales from ft/s to m/s as feet scale to metres.
  const auto velocity = pick(feet_to_metres, metres_to_feet);
  const auto mass = pick(mass_to_metric, mass_to_imperial);
  const auto length = pick(length_to_metric, length_to_imperial);
  const auto distance = pick(yards_to_metres, metres_to_yards);
  const auto temperature = pick(base::fahrenheit_to_celsius, base::celsius_to_fahrenheit);
  const auto pressure = pick(inhg_to_hpa, hpa_to_inhg);
  const auto altitude = pick(feet_to_metres, metres_to_feet);
  // bc, humidity, wind_direction, shooting_angle, bc_segments and drag_curve are not converted:
  // their units are the same in both systems.
  const auto wind = pick(mph_to_mps, mps_to_mph);

  profile.velocity = velocity(profile.velocity);
  profile.mass = mass(profile.mass);
  profile.diameter = length(profile.diameter);
  convert_optional(profile.twist_rate, length);
  convert_optional(profile.sight_height, length);
  convert_optional(profile.bullet_length, length);
  convert_optional(profile.zero_distance, distance);
  convert_optional(profile.auto_zero, distance);
  profile.temperature = temperature(profile.temperature);
  profile.pressure = pressure(profile.pressure);
  profile.altitude = altitude(profile.altitude);
  convert_optional(profile.wind_speed, wind);
  // Written in normal form, so a converted record's units always names a known system.
  profile.units = to_metric ? "metric" : "imperial";
  return profile;
}

base::Result<ProfileData> load_profile_for_units(std::string_view name, base::UnitSystem units) {
  auto profile = load_profile(name);
  if (!profile) return base::Err(profile.error());
  return convert_profile_units(std::move(*profile), units);
}

base::Result<std::vector<ProfileData>> list_profiles() {
  auto dir = get_profiles_dir();
  if (!dir) return base::Err(dir.error());
  std::error_code ec;
  const auto listing_error = [&] {
    return base::Err(base::io::error_naming_file(*dir, base::io::os_error_text(ec.value())));
  };
  fs::directory_iterator it(*dir, ec);
  if (ec) return listing_error();
  std::vector<ProfileData> profiles;
  // increment reports errors through ec; the check at the top of each pass and the one after the
  // loop catch them.
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return listing_error();
    const fs::path& path = it->path();
    // ".json" alone has no extension: a file name's leading dot is not one.
    if (path.extension() != kProfileExtension) continue;
    // A file that cannot be read or parsed is left out without an error.
    auto profile = read_profile_file(path);
    if (profile) profiles.push_back(std::move(*profile));
  }
  if (ec) return listing_error();
  // Sorted by the byte order of the names; the sort is stable, so files whose records share a name
  // keep their directory order.
  std::stable_sort(profiles.begin(), profiles.end(),
                   [](const ProfileData& a, const ProfileData& b) { return a.name < b.name; });
  return profiles;
}

base::Result<void> delete_profile(std::string_view name) {
  if (auto ok = check_profile_name(name); !ok) return base::Err(ok.error());
  auto dir = get_profiles_dir();
  if (!dir) return base::Err(dir.error());
  const fs::path path = profile_path(*dir, name);
  std::error_code ec;
  if (!fs::exists(path, ec) || ec) return base::Err("Profile '" + std::string(name) + "' not found.");
  // The error text comes from errno as unlink left it.
  if (::unlink(path.c_str()) != 0) return base::Err(base::io::error_naming_file(path, base::io::os_error_text(errno)));
  return {};
}

}  // namespace orvane::profiles
