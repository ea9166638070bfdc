// The .a7p import: a parsed .a7p document (profiles/a7p/a7p.h) becomes one
// metric saved profile, with a report of what was taken over and how it was
// converted, what the profile has no place for, and what deserves a warning.
//
// map_a7p_to_profile takes the BC and drag model from the BC rows: for G1
// and G7 the BC of the fastest row (the later row on a tie) and, with two or
// more rows, every row as a velocity band in descending velocity; for CUSTOM
// the rows as a drag curve in ascending Mach, validated as a drag table, with
// BC 0 and a warning. It fails, with its message and no record, on an
// unknown BC type, a G1 or G7 file without rows and an invalid drag curve;
// no other value is range-checked. A checksum mismatch becomes the first
// warning. The record is not checked against the store's name rules here:
// the caller does that before it prints anything.
//
// render_import_report lays the report out as text; every text from the file
// is printed with its control characters replaced, so a file cannot drive
// the terminal. sanitize_profile_name keeps ASCII letters and digits, space,
// "-", "." and "_", turns every other character into "_", trims spaces and
// gives "imported-a7p" for what is left empty.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/unit_factors.h"
#include "profiles/a7p/a7p.h"
#include "profiles/profile_data.h"

namespace orvane::profiles {

// The scale factors of a BC row: BC or Cd × 10000, velocity in m/s × 10,
// Mach × 10000.
inline constexpr double kCoefRowCoefficientScale = 10000.0;
inline constexpr double kCoefRowVelocityScale = 10.0;
inline constexpr double kCoefRowMachScale = 10000.0;
// A powder sensitivity is given in percent of muzzle velocity per 15 °C.
inline constexpr double kPowderSensitivitySpanC = 15.0;

inline constexpr std::string_view kFallbackImportName = "imported-a7p";

struct ImportReport {
  // A field taken over: where from, the value read (with the file's unit),
  // the value stored (with the profile's unit), and where to.
  struct Imported {
    std::string source;
    std::string value;
    std::string converted;
    std::string destination;
    friend bool operator==(const Imported&, const Imported&) = default;
  };
  // A field the profile has no place for, and why.
  struct NotImported {
    std::string source;
    std::string reason;
    friend bool operator==(const NotImported&, const NotImported&) = default;
  };
  std::vector<Imported> imported;
  std::vector<NotImported> not_imported;
  std::vector<std::string> warnings;
};

struct A7pImport {
  ProfileData profile;
  ImportReport report;
};

std::string sanitize_profile_name(std::string_view text);

// "checksum mismatch (file says {}, payload hashes to {})", the start of both
// the import's warning and the refusal under --strict.
std::string checksum_mismatch_text(const profile_import::a7p::Mismatch& mismatch);

// The profile name an import ends with: the override as given, else the
// file's profile name sanitized.
std::string imported_profile_name(const profile_import::a7p::A7pDocument& document,
                                  const std::optional<std::string>& name_override);

// The record and its report, or the message of why the file cannot make a
// profile. `created` is stamped with the current time.
base::Result<A7pImport> map_a7p_to_profile(const profile_import::a7p::A7pDocument& document,
                                     const std::optional<std::string>& name_override);

std::string render_import_report(const ImportReport& report);

}  // namespace orvane::profiles
