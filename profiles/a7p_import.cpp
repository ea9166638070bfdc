/*
 * Turns a parsed .a7p document into one metric ProfileData plus an ImportReport, and renders that
 * report as text. map_a7p_to_profile works in a fixed order: a checksum mismatch becomes a
 * warning, the name is settled, then drag_from_document picks the G1/G7 band builder or the CUSTOM
 * curve builder by bc_type. A failure there returns its message before any report row exists.
 * Bullet dimensions are then converted, report rows are appended in display order, fields_left_out
 * lists the rest, and the profile is filled from the same converted values.
 */
#include "profiles/a7p_import.h"

#include <algorithm>
#include <utility>

#include "base/text_format.h"
#include "base/unicode_text.h"
#include "engine/drag.h"
#include "profiles/unit_converter.h"

namespace orvane::profiles {
namespace {

using profile_import::a7p::A7pBcType;
using profile_import::a7p::A7pDocument;
using profile_import::a7p::A7pProfile;
using profile_import::a7p::CoefRow;
using profile_import::a7p::Mismatch;

// This is pushed as the drag warning of every CUSTOM import. When the checksum also mismatched, it
// comes after that warning, which map_a7p_to_profile pushes first.
constexpr std::string_view kCustomCurveWarning =
    "bc_type CUSTOM: no scalar BC applies to a full drag curve; the profile's 'bc' field is set to 0.0 as an "
    "inert sentinel. It is unused once drag_curve is consumed (a custom drag table replaces the BC-based "
    "retardation model entirely); commands that do not yet consume drag_curve will fail loudly (bc_value must "
    "be > 0) rather than silently assuming a G1 model — see CLI_USAGE.md.";

// Column widths of the report, in characters.
constexpr std::size_t kSourceWidth = 32;
constexpr std::size_t kValueWidth = 26;
constexpr std::size_t kConvertedWidth = 22;

std::string fixed(double value, int decimals) { return base::format_fixed(value, decimals); }

// The test is made per code point, so in sanitize_profile_name a multi-byte character becomes a
// single '_', not one per byte.
bool is_kept_name_character(std::uint32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '.' || c == '_';
}

// What the BC rows give the profile: BC, drag model, bands or curve, and the
// report's row(s) about them.
struct DragFromRows {
  // This stays 0.0 for CUSTOM, the sentinel that kCustomCurveWarning describes, because
  // drag_from_custom_rows never sets it.
  double bc = 0.0;
  std::string drag_model;
  // Only drag_from_bc_rows sets this, and only with two or more rows; drag_curve and warning are
  // set only by drag_from_custom_rows.
  std::optional<std::vector<ProfileBcSegment>> bc_segments;
  std::optional<std::vector<ProfileDragPoint>> drag_curve;
  std::vector<ImportReport::Imported> rows;
  std::optional<std::string> warning;
};

// Each row becomes a band, and the fastest band's BC becomes the profile BC. Example: rows (4750,
// 8000) and (5000, 6000) give 0.475 @ 800 m/s and 0.5 @ 600 m/s, so bc is 0.475 and bc_segments is
// [800, 600].
base::Result<DragFromRows> drag_from_bc_rows(const std::vector<CoefRow>& rows, const char* model_name) {
  if (rows.empty()) return base::Err("no BC rows in file — cannot build a profile without a BC");
  std::vector<ProfileBcSegment> bands;
  bands.reserve(rows.size());
  for (const CoefRow& row : rows) {
    bands.push_back({row.bc_or_cd / kCoefRowCoefficientScale, row.velocity_or_mach / kCoefRowVelocityScale});
  }
  // The fastest row; on equal velocities the later row in file order.
  const ProfileBcSegment* fastest = &bands.front();
  for (const ProfileBcSegment& band : bands) {
    if (band.velocity_mps >= fastest->velocity_mps) fastest = &band;
  }
  DragFromRows out;
  out.bc = fastest->bc;
  out.drag_model = model_name;
  out.rows.push_back({"coef_rows[fastest]", "BC " + fixed(fastest->bc, 3) + " @ " + fixed(fastest->velocity_mps, 0) + " m/s",
                      fixed(fastest->bc, 3) + " (" + model_name + ")", "bc + drag_model"});
  // A single row gives only the scalar BC and one report row; bc_segments stays nullopt.
  if (bands.size() >= 2) {
    const std::string count = std::to_string(bands.size());
    out.rows.push_back({"coef_rows[all]",
                        count + " row(s), fastest " + fixed(fastest->bc, 3) + " @ " + fixed(fastest->velocity_mps, 0) +
                            " m/s",
                        count + " bc_segments (velocity-banded, descending)", "bc_segments"});
    // The sort comes only after every read of `fastest`, which points into `bands` and would name
    // another row once elements move. Being stable, it keeps file order among equal velocities.
    std::stable_sort(bands.begin(), bands.end(), [](const ProfileBcSegment& a, const ProfileBcSegment& b) {
      return a.velocity_mps > b.velocity_mps;
    });
    out.bc_segments = std::move(bands);
  }
  return out;
}

// Here a row is (Mach × 10000, Cd × 10000), not velocity × 10: a row (8000, 2500) becomes Mach
// 0.8, Cd 0.25. Points are sorted by ascending Mach, with file order kept on ties, and the curve
// must pass DragTable::try_new before anything is returned.
base::Result<DragFromRows> drag_from_custom_rows(const std::vector<CoefRow>& rows) {
  std::vector<ProfileDragPoint> points;
  points.reserve(rows.size());
  for (const CoefRow& row : rows) {
    points.push_back({row.velocity_or_mach / kCoefRowMachScale, row.bc_or_cd / kCoefRowCoefficientScale});
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const ProfileDragPoint& a, const ProfileDragPoint& b) { return a.mach < b.mach; });
  // try_new takes parallel Mach and Cd vectors, so the sorted points are split into copies, which
  // are then moved into the table.
  std::vector<double> mach;
  std::vector<double> cd;
  for (const ProfileDragPoint& point : points) {
    mach.push_back(point.mach);
    cd.push_back(point.cd);
  }
  // Built only to validate the curve; the profile keeps the points.
  if (auto table = engine::drag::DragTable::try_new(std::move(mach), std::move(cd)); !table) {
    // The table's own message is appended, so the failure says what try_new rejected; no partial
    // DragFromRows is returned.
    return base::Err("CUSTOM drag curve is invalid: " + table.error());
  }
  DragFromRows out;
  out.drag_model = "CUSTOM";
  out.rows.push_back({"coef_rows[custom]", std::to_string(rows.size()) + " Cd/Mach row(s)",
                      std::to_string(points.size()) + " drag_curve point(s), Mach " + fixed(points.front().mach, 3) +
                          "-" + fixed(points.back().mach, 3),
                      "drag_curve"});
  // The points are moved only after the report row above has read front() and back().
  out.drag_curve = std::move(points);
  out.warning = std::string(kCustomCurveWarning);
  return out;
}

// G1 and G7 differ only in the model name passed on. Unknown breaks out to the error, which names
// the raw bc_type value.
base::Result<DragFromRows> drag_from_document(const A7pProfile& profile) {
  switch (profile.bc_type.kind) {
    case A7pBcType::Kind::G1: return drag_from_bc_rows(profile.coef_rows, "G1");
    case A7pBcType::Kind::G7: return drag_from_bc_rows(profile.coef_rows, "G7");
    case A7pBcType::Kind::Custom: return drag_from_custom_rows(profile.coef_rows);
    case A7pBcType::Kind::Unknown: break;
  }
  return base::Err("unknown bc_type " + std::to_string(profile.bc_type.raw) + " — file newer than this importer");
}

std::string quoted(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  out += text;
  out += '"';
  return out;
}

// Lists, in a fixed order, what the profile cannot hold. Three temperature-related values are
// always listed. Pitch, click offsets, range card and switches appear only when set, followed by
// the non-empty name strings, a non-blank note and every unknown field.
std::vector<ImportReport::NotImported> fields_left_out(const A7pDocument& document) {
  const A7pProfile& p = document.profile;
  std::vector<ImportReport::NotImported> out;
  // Converts percent per 15 °C into m/s per °C: c_t_coeff 1.5 with muzzle velocity 800 gives 1.5 /
  // 100 × 800 / 15 = 0.8.
  const double sensitivity_mps_per_c = p.c_t_coeff / 100.0 * p.c_muzzle_velocity / kPowderSensitivitySpanC;
  out.push_back({"c_t_coeff", fixed(p.c_t_coeff, 3) + " %/15C = " + fixed(sensitivity_mps_per_c, 3) +
                                  " m/s per C powder sensitivity — profile schema does not model powder sensitivity"});
  out.push_back({"c_zero_p_temperature", fixed(p.c_zero_p_temperature, 0) + " C powder temperature at zeroing"});
  out.push_back(
      {"c_zero_temperature", fixed(p.c_zero_temperature, 0) + " C ambient temperature when the zero was established"});
  if (p.c_zero_w_pitch != 0) {
    out.push_back({"c_zero_w_pitch",
                   "zeroing pitch value (" + std::to_string(p.c_zero_w_pitch) + ") — sight-pitch state is not modeled"});
  }
  // One entry covers both offsets and appears when either of them is non-zero.
  if (p.zero_x != 0 || p.zero_y != 0) {
    out.push_back({"zero_x / zero_y", "scope zeroing click offsets (" + std::to_string(p.zero_x) + ", " +
                                          std::to_string(p.zero_y) + ") — click state is not modeled"});
  }
  if (!p.distances.empty()) {
    out.push_back({"distances", std::to_string(p.distances.size()) + " range-card entries (device UI list)"});
  }
  if (p.switch_count > 0) out.push_back({"switches", std::to_string(p.switch_count) + " device UI switch entries"});
  // Tested for emptiness before trimming: a name of spaces shows as "".
  const std::pair<const char*, const std::string*> names[] = {{"cartridge_name", &p.cartridge_name},
                                                               {"caliber", &p.caliber},
                                                               {"short_name_top", &p.short_name_top},
                                                               {"short_name_bot", &p.short_name_bot},
                                                               {"device_uuid", &p.device_uuid}};
  for (const auto& [source, text] : names) {
    if (!text->empty()) out.push_back({source, quoted(base::trim_white_space(*text))});
  }
  // The note is tested after trimming.
  if (const std::string_view note = base::trim_white_space(p.user_note); !note.empty()) {
    out.push_back({"user_note", quoted(note)});
  }
  // The source reads as the message name, then " field #" and the number, so the same number in
  // two messages stays distinct.
  for (const auto& field : document.unknown_fields) {
    out.push_back({std::string(field.message) + " field #" + std::to_string(field.number),
                   "unknown field (file newer than this importer)"});
  }
  return out;
}

// Control characters are replaced before padding, so the width is measured on the text as printed;
// the trailing space is the gap between columns.
void append_padded(std::string& out, std::string_view text, std::size_t width) {
  out += base::pad_right(base::printable_text(text), width);
  out += ' ';
}

}  // namespace

// Maps each code point to itself or to '_', then trims spaces at both ends only. Example: "
// Ünïted 6.5 " becomes "_n_ted 6.5". Empty or all-space input gives npos from find_first_not_of,
// so the fallback name is returned.
std::string sanitize_profile_name(std::string_view text) {
  std::string kept;
  for (const std::uint32_t c : base::code_points(text)) {
    kept.push_back(is_kept_name_character(c) ? static_cast<char>(c) : '_');
  }
  const std::size_t begin = kept.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string(kFallbackImportName);
  // A first non-space character exists here, so find_last_not_of finds one too and the length is
  // at least 1.
  return kept.substr(begin, kept.find_last_not_of(' ') - begin + 1);
}

std::string checksum_mismatch_text(const Mismatch& mismatch) {
  return "checksum mismatch (file says " + mismatch.file_says + ", payload hashes to " + mismatch.computed + ")";
}

std::string imported_profile_name(const A7pDocument& document, const std::optional<std::string>& name_override) {
  return name_override ? *name_override : sanitize_profile_name(document.profile.profile_name);
}

base::Result<A7pImport> map_a7p_to_profile(const A7pDocument& document,
                                           const std::optional<std::string>& name_override) {
  const A7pProfile& p = document.profile;
  A7pImport result;
  ImportReport& report = result.report;
  // This is pushed before the drag data is built, so it is always the first warning. A mismatch
  // alone never stops the import.
  if (const auto* mismatch = std::get_if<Mismatch>(&document.envelope)) {
    report.warnings.push_back(checksum_mismatch_text(*mismatch) + " — file may be corrupted");
  }
  const std::string name = imported_profile_name(document, name_override);
  auto drag = drag_from_document(p);
  // Returns before any report row is added, so a failed import carries no partial report.
  if (!drag) return base::Err(drag.error());
  if (drag->warning) report.warnings.push_back(*drag->warning);

  // The file gives grains and inches; for example, a twist of 10 in/turn becomes 254 mm/turn.
  // Velocity, sight height and the air values are already in m/s, mm, °C, hPa and %, and pass
  // through unchanged.
  const double mass_g = p.b_weight * base::kGramsPerGrain;
  const double diameter_mm = p.b_diameter * base::kMillimetresPerInch;
  const double length_mm = p.b_length * base::kMillimetresPerInch;
  const double twist_mm = p.r_twist * base::kMillimetresPerInch;

  auto& rows = report.imported;
  rows.push_back({"profile_name", p.profile_name, name, "name"});
  rows.push_back({"c_muzzle_velocity", fixed(p.c_muzzle_velocity, 1) + " m/s", fixed(p.c_muzzle_velocity, 1) + " m/s",
                  "velocity (muzzle velocity)"});
  rows.insert(rows.end(), drag->rows.begin(), drag->rows.end());
  rows.push_back({"b_weight", fixed(p.b_weight, 1) + " gr", fixed(mass_g, 4) + " g", "mass"});
  rows.push_back({"b_diameter", fixed(p.b_diameter, 3) + " in", fixed(diameter_mm, 3) + " mm", "diameter"});
  rows.push_back({"b_length", fixed(p.b_length, 3) + " in", fixed(length_mm, 2) + " mm", "bullet_length"});
  rows.push_back({"r_twist / twist_dir", fixed(p.r_twist, 2) + " in/turn, " + (p.twist_right ? "RIGHT" : "LEFT"),
                  fixed(twist_mm, 1) + " mm/turn", "twist_rate + twist_right"});
  rows.push_back({"sc_height", fixed(p.sc_height, 0) + " mm", fixed(p.sc_height, 0) + " mm", "sight_height"});
  // Added only when the document has a zero distance; the same value feeds both zero_distance and
  // auto_zero below.
  if (p.zero_distance) {
    rows.push_back({"distances[c_zero_distance_idx]", fixed(*p.zero_distance, 1) + " m",
                    fixed(*p.zero_distance, 1) + " m", "zero_distance + auto_zero"});
  }
  rows.push_back({"c_zero_air_temperature", fixed(p.c_zero_air_temperature, 1) + " C",
                  fixed(p.c_zero_air_temperature, 1) + " C", "temperature"});
  rows.push_back({"c_zero_air_pressure", fixed(p.c_zero_air_pressure, 1) + " hPa",
                  fixed(p.c_zero_air_pressure, 1) + " hPa", "pressure"});
  rows.push_back({"c_zero_air_humidity", fixed(p.c_zero_air_humidity, 0) + " %",
                  fixed(p.c_zero_air_humidity, 0) + " %", "humidity"});
  if (!p.bullet_name.empty()) rows.push_back({"bullet_name", p.bullet_name, p.bullet_name, "bullet_name"});
  report.not_imported = fields_left_out(document);

  ProfileData& profile = result.profile;
  profile.name = name;
  profile.velocity = p.c_muzzle_velocity;
  profile.bc = drag->bc;
  profile.mass = mass_g;
  profile.diameter = diameter_mm;
  profile.drag_model = drag->drag_model;
  profile.twist_rate = twist_mm;
  profile.sight_height = p.sc_height;
  profile.zero_distance = p.zero_distance;
  // Every value above is metric, either converted or as read. No altitude is read from the
  // document, so 0.0 is stored.
  profile.units = "metric";
  profile.temperature = p.c_zero_air_temperature;
  profile.pressure = p.c_zero_air_pressure;
  profile.humidity = p.c_zero_air_humidity;
  profile.altitude = 0.0;
  if (!p.bullet_name.empty()) profile.bullet_name = p.bullet_name;
  profile.created = timestamp_string();
  profile.auto_zero = p.zero_distance;
  profile.twist_right = p.twist_right;
  profile.bullet_length = length_mm;
  // Either may be nullopt: bands for a single BC row or for CUSTOM, and the curve for G1 and G7.
  profile.bc_segments = std::move(drag->bc_segments);
  profile.drag_curve = std::move(drag->drag_curve);
  return result;
}

// The header and the imported rows share the column widths. The not-imported and warning sections
// are printed only when non-empty, and the last column of each row is not padded.
std::string render_import_report(const ImportReport& report) {
  std::string out = "Imported fields:\n  ";
  append_padded(out, "SOURCE (.a7p)", kSourceWidth);
  append_padded(out, "VALUE", kValueWidth);
  append_padded(out, "CONVERTED", kConvertedWidth);
  out += "DESTINATION\n";
  for (const ImportReport::Imported& row : report.imported) {
    out += "  ";
    append_padded(out, row.source, kSourceWidth);
    append_padded(out, row.value, kValueWidth);
    append_padded(out, row.converted, kConvertedWidth);
    out += base::printable_text(row.destination);
    out += '\n';
  }
  if (!report.not_imported.empty()) {
    out += "\nNOT imported (no destination in the profile store):\n";
    for (const ImportReport::NotImported& pair : report.not_imported) {
      out += "  ";
      append_padded(out, pair.source, kSourceWidth);
      out += base::printable_text(pair.reason);
      out += '\n';
    }
  }
  if (!report.warnings.empty()) {
    out += "\nWarnings:\n";
    for (const std::string& warning : report.warnings) out += "  ! " + base::printable_text(warning) + "\n";
  }
  return out;
}

}  // namespace orvane::profiles
