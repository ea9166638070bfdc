/*
 * Runs the `profile` subcommands and draws their text. run_profile visits the parsed action and
 * hands it to one of five private runners, each of which calls the profile store and writes its
 * confirmation or report to the standard streams. A failed store call, parse or check is wrapped
 * as a ProgramError and returned at once, before any later step. The list and show renderers build
 * their lines with fill, a small formatter of "{}"-style placeholders, between the shared box and
 * frame rules. `show` takes its unit labels from the profile's own units field, not from the
 * command's unit system.
 */
#include "commands/profile/profile_commands.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/whole_file.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "profiles/a7p/a7p.h"
#include "profiles/a7p_import.h"
#include "profiles/profile_store.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

// A value for one placeholder of a line pattern.
using LineValue = std::variant<double, std::string>;

// Fills the placeholders of a line pattern in order: "{}" plain, "{:<W}",
// "{:>W}" aligned to width W, ".N" for N decimals of a number.
std::string fill(std::string_view pattern, std::initializer_list<LineValue> values) {
  std::string out;
  auto value = values.begin();
  std::size_t i = 0;
  // Text outside braces is copied as it stands. Each brace group takes the next value of the list,
  // so the values must come in the same order as the placeholders.
  while (i < pattern.size()) {
    if (pattern[i] != '{') {
      out.push_back(pattern[i++]);
      continue;
    }
    const std::size_t close = pattern.find('}', i);
    std::string_view format = pattern.substr(i + 1, close - i - 1);
    i = close + 1;
    char align = '<';
    std::size_t width = 0;
    std::optional<int> decimals;
    if (!format.empty() && format.front() == ':') format.remove_prefix(1);
    if (!format.empty() && (format.front() == '<' || format.front() == '>' || format.front() == '^')) {
      align = format.front();
      format.remove_prefix(1);
    }
    while (!format.empty() && format.front() >= '0' && format.front() <= '9') {
      width = width * 10 + static_cast<std::size_t>(format.front() - '0');
      format.remove_prefix(1);
    }
    // The decimals are the digits after '.', and the ".N" itself stays in `format`. A string value
    // ignores them.
    if (!format.empty() && format.front() == '.') decimals = std::stoi(std::string(format.substr(1)));
    std::string text;
    if (const double* number = std::get_if<double>(&*value)) {
      text = decimals ? base::format_fixed(*number, *decimals) : base::format_number(*number);
      // The flip to the right happens only for a width with no ".N": "{:10}" of a number goes
      // right, while "{:10.1}" keeps its left alignment because `format` is not empty.
      if (align == '<' && format.empty() && width > 0) align = '>';  // numbers align right by default
    } else {
      text = std::get<std::string>(*value);
    }
    ++value;
    // For example, "{:>7.0}" of 2650.0 parses to align '>', width 7 and 0 decimals, and gives
    // "2650" padded on the left to "   2650".
    out += align == '>'   ? base::pad_left(text, width)
           : align == '^' ? base::pad_center(text, width)
                          : base::pad_right(text, width);
  }
  return out;
}

// The columns of `profile list`.
constexpr std::array<std::size_t, 6> kListColumnWidths = {20, 8, 7, 8, 10, 10};

// Unit labels of `profile show`, imperial then metric.
struct UnitLabels {
  const char* velocity;
  const char* mass;
  const char* length;
  const char* distance;
  const char* wind;
  const char* temperature;
  const char* pressure;
  const char* altitude;
};
constexpr UnitLabels kImperialLabels{"fps", "gr", "in", "yd", "mph", "°F", "inHg", "ft"};
constexpr UnitLabels kMetricLabels{"m/s", "g", "mm", "m", "m/s", "°C", "hPa", "m"};

// Lowest and highest of a list, NaN ignored; inf and -inf when empty.
template <class List, class Member>
std::pair<double, double> span_of(const List& list, Member member) {
  // Starting at +inf and -inf lets the first element set both bounds. std::fmin and std::fmax
  // return the other operand when one is NaN, so a NaN never becomes a bound.
  double lowest = std::numeric_limits<double>::infinity();
  double highest = -std::numeric_limits<double>::infinity();
  for (const auto& element : list) {
    lowest = std::fmin(lowest, element.*member);
    highest = std::fmax(highest, element.*member);
  }
  return {lowest, highest};
}

// Temperature and pressure are resolved for the global unit system before anything is built, so a
// bad value fails with nothing written.
CommandOutcome run_save(ProfileSave&& save, base::UnitSystem units) {
  auto temperature = profiles::UnitConverter::resolve_temperature(save.temperature, units);
  if (!temperature) return base::Err(ProgramError(temperature.error()));
  auto pressure = profiles::UnitConverter::resolve_pressure(save.pressure, units);
  if (!pressure) return base::Err(ProgramError(pressure.error()));
  const profiles::ProfileData profile =
      profile_from_save(save, units, *temperature, *pressure, profiles::timestamp_string());
  auto path = profiles::save_profile(profile);
  if (!path) return base::Err(ProgramError(path.error()));
  // The confirmation goes to standard error with the path passed through debug_quote; this runner
  // writes nothing to standard output.
  base::standard_error() << "Profile '" << save.name << "' saved to " << base::debug_quote(path->string()) << "\n";
  return 0;
}

CommandOutcome run_list() {
  auto profiles = profiles::list_profiles();
  if (!profiles) return base::Err(ProgramError(profiles.error()));
  base::standard_output() << render_profile_list(*profiles);
  return 0;
}

CommandOutcome run_show(ProfileShow&& show) {
  auto profile = profiles::load_profile(show.name);
  if (!profile) return base::Err(ProgramError(profile.error()));
  base::standard_output() << render_profile_show(*profile);
  return 0;
}

// Whether a missing name is an error is left to the store; its error becomes the run's error and
// no confirmation is printed.
CommandOutcome run_delete(ProfileDelete&& del) {
  auto removed = profiles::delete_profile(del.name);
  if (!removed) return base::Err(ProgramError(removed.error()));
  base::standard_error() << "Profile '" << del.name << "' deleted.\n";
  return 0;
}

CommandOutcome run_import(ProfileImport&& command) {
  // Only a regular file of at most kMaxFileBytes is read: a device or a
  // pipe could otherwise block the import or fill the memory.
  auto bytes = base::io::read_regular_file(command.file, profiles::profile_import::a7p::kMaxFileBytes);
  if (!bytes) return base::Err(ProgramError(read_error_text(command.file, bytes.error())));
  auto document = profiles::profile_import::a7p::parse_a7p(*bytes);
  if (!document) return base::Err(ProgramError(a7p_error_text(document.error())));
  // A checksum mismatch arrives in the envelope, not as a parse error. Without --strict the import
  // goes on with the parsed document.
  const auto* mismatch = std::get_if<profiles::profile_import::a7p::Mismatch>(&document->envelope);
  if (command.strict && mismatch != nullptr) {
    return base::Err(ProgramError(profiles::checksum_mismatch_text(*mismatch) + " — refusing under --strict"));
  }
  // The name is checked against the store's rules before anything is
  // printed, so that a dry run refuses what the real import would.
  std::optional<std::string> name_override;
  // With --name, store_profile_name gives the stored spelling and a note, and the note is printed
  // first. Without --name, the name the mapping would derive from the document is checked instead,
  // so a bad name fails before any report.
  if (command.name) {
    auto stored_name = store_profile_name(*command.name);
    if (!stored_name) return base::Err(ProgramError(stored_name.error()));
    base::standard_output() << stored_name->note;
    name_override = std::move(stored_name->name);
  } else if (auto ok = profiles::check_profile_name(profiles::imported_profile_name(*document, std::nullopt)); !ok) {
    return base::Err(ProgramError(ok.error()));
  }
  auto imported = profiles::map_a7p_to_profile(*document, name_override);
  if (!imported) return base::Err(ProgramError(imported.error()));
  // The report is written before the save, so it stays on standard output even when save_profile
  // then fails.
  base::standard_output() << profiles::render_import_report(imported->report);
  if (command.dry_run) {
    base::standard_output() << "\nDry run — nothing saved.\n";
    // A profile the store would refuse (one too large to load again) is
    // shown, then refused as the real import would refuse it.
    if (auto ok = profiles::check_profile_saveable(imported->profile); !ok) return base::Err(ProgramError(ok.error()));
    return 0;
  }
  auto path = profiles::save_profile(imported->profile);
  if (!path) return base::Err(ProgramError(path.error()));
  // Unlike `save`, this confirmation goes to standard output with the path unquoted.
  base::standard_output() << "\nSaved profile '" << imported->profile.name << "' -> " << path->string() << "\n";
  return 0;
}

}  // namespace

// Copies each option into the record as given, with no unit conversion. Only the drag model and
// the unit system become text: G7 gives "G7" and any other DragModelArg "G1"; Metric gives
// "metric" and any other system "imperial".
profiles::ProfileData profile_from_save(const ProfileSave& save, base::UnitSystem units, double temperature,
                                        double pressure, std::string created) {
  profiles::ProfileData profile;
  profile.name = save.name;
  profile.velocity = save.velocity;
  profile.bc = save.bc;
  profile.mass = save.mass;
  profile.diameter = save.diameter;
  profile.drag_model = save.drag_model == base::DragModelArg::G7 ? "G7" : "G1";
  profile.twist_rate = save.twist_rate;
  profile.sight_height = save.sight_height;
  profile.zero_distance = save.zero_distance;
  profile.units = units == base::UnitSystem::Metric ? "metric" : "imperial";
  profile.temperature = temperature;
  profile.pressure = pressure;
  profile.humidity = save.humidity;
  profile.altitude = save.altitude;
  profile.bullet_name = save.bullet_name;
  profile.created = std::move(created);
  profile.wind_speed = save.wind_speed;
  profile.wind_direction = save.wind_direction;
  profile.shooting_angle = save.shooting_angle;
  profile.auto_zero = save.auto_zero;
  profile.twist_right = save.twist_right;
  profile.use_bc_segments = save.use_bc_segments;
  profile.bullet_length = save.bullet_length;
  return profile;
}

std::string render_profile_list(const std::vector<profiles::ProfileData>& profiles) {
  // For an empty list the hint replaces the whole table, heading and rules included.
  if (profiles.empty()) return "No saved profiles. Use 'orvane profile save <name> ...' to create one.\n";
  std::string out;
  out += "Saved Profiles:\n";
  // The widths match the cells written below. "│ {:<18} │" holds 1 + 18 + 1 = 20 characters
  // between bars, "{:>7.0} " holds 8 and "{:>6.3} " holds 7. Changing a cell's width means
  // changing its entry here too.
  out += box_rule(kTopRule, kListColumnWidths);
  out += "│ Name               │ Vel    │ BC    │ Mass   │ Diameter │ Drag     │\n";
  out += box_rule(kMiddleRule, kListColumnWidths);
  // Names and drag models are read from profile files, so they pass through printable_text before
  // being laid out.
  for (const profiles::ProfileData& p : profiles) {
    out +=
        fill("│ {:<18} │{:>7.0} │{:>6.3} │{:>7.1} │{:>9.3} │ {:<8} │",
             {base::printable_text(p.name), p.velocity, p.bc, p.mass, p.diameter, base::printable_text(p.drag_model)});
    out += "\n";
  }
  out += box_rule(kBottomRule, kListColumnWidths);
  return out;
}

std::string render_profile_show(const profiles::ProfileData& p) {
  // The metric labels are used only when the stored units text is exactly "metric"; any other text
  // gets the imperial ones.
  const UnitLabels& l = p.units == "metric" ? kMetricLabels : kImperialLabels;
  std::string out = "\n";
  const auto line = [&out](std::string text) {
    out += text;
    out += "\n";
  };
  line("Profile: " + base::printable_text(p.name));
  // The frame constants already end in their line feed, so they are appended directly rather than
  // through `line`.
  out += kFrameTop;
  // This line fills the 40 columns of the frame as 17 characters of label, a 10-wide right-aligned
  // number, a space, a 10-wide unit label and two spaces.
  line(fill("║  Velocity:      {:>10.1} {:<10}  ║", {p.velocity, l.velocity}));
  if (p.drag_curve) {
    line(fill("║  BC:            {:<23}║", {std::string("not applicable (CUSTOM)")}));
  } else {
    line(fill("║  BC:            {:>10.4}             ║", {p.bc}));
  }
  line(fill("║  Mass:          {:>10.1} {:<10}  ║", {p.mass, l.mass}));
  line(fill("║  Diameter:      {:>10.3} {:<10}  ║", {p.diameter, l.length}));
  line(fill("║  Drag model:    {:>10}             ║", {base::printable_text(p.drag_model)}));
  // Optional fields print only when set. Because the tests below check presence rather than value,
  // a false twist_right or use_bc_segments still prints, as "Left" or "Disabled".
  if (p.twist_rate) line(fill("║  Twist rate:    {:>10.1}             ║", {*p.twist_rate}));
  if (p.sight_height) line(fill("║  Sight height:  {:>10.2} {:<10}  ║", {*p.sight_height, l.length}));
  if (p.zero_distance) line(fill("║  Zero distance: {:>10.0} {:<10}  ║", {*p.zero_distance, l.distance}));
  if (p.bullet_name) line(fill("║  Bullet:        {:<24}  ║", {base::printable_text(*p.bullet_name)}));
  if (p.wind_speed) line(fill("║  Wind speed:    {:>10.1} {:<10}  ║", {*p.wind_speed, l.wind}));
  if (p.wind_direction) line(fill("║  Wind dir:      {:>10.1}°            ║", {*p.wind_direction}));
  if (p.shooting_angle) line(fill("║  Shoot angle:   {:>10.1}°            ║", {*p.shooting_angle}));
  if (p.auto_zero) line(fill("║  Auto-zero:     {:>10.0} {:<10}  ║", {*p.auto_zero, l.distance}));
  if (p.twist_right) {
    line(fill("║  Twist:         {:>10}             ║", {std::string(*p.twist_right ? "Right" : "Left")}));
  }
  if (p.use_bc_segments) {
    line(fill("║  BC segments:   {:>10}             ║",
              {std::string(*p.use_bc_segments ? "Enabled" : "Disabled")}));
  }
  if (p.bullet_length) line(fill("║  Bullet length: {:>10.3} {:<10}  ║", {*p.bullet_length, l.length}));
  // The band span reads velocity_mps directly, so it is in m/s whatever the profile's units. Bands
  // at 800, 600 and 400 m/s print "3 rows, 400-800 m/s".
  if (p.bc_segments) {
    const auto [lowest, highest] = span_of(*p.bc_segments, &profiles::ProfileBcSegment::velocity_mps);
    const std::string text =
        fill("{} rows, {:.0}-{:.0} m/s", {std::to_string(p.bc_segments->size()), lowest, highest});
    line(fill("║  BC bands:      {:<23}║", {text}));
  }
  if (p.drag_curve) {
    const auto [lowest, highest] = span_of(*p.drag_curve, &profiles::ProfileDragPoint::mach);
    const std::string text = fill("{} pts, Mach {:.2}-{:.2}", {std::to_string(p.drag_curve->size()), lowest, highest});
    line(fill("║  Drag curve:    {:<23}║", {text}));
  }
  line(fill("║  Temperature:   {:>10.1} {:<10}  ║", {p.temperature, l.temperature}));
  line(fill("║  Pressure:      {:>10.2} {:<10}  ║", {p.pressure, l.pressure}));
  line(fill("║  Humidity:      {:>10.1}%            ║", {p.humidity}));
  line(fill("║  Altitude:      {:>10.0} {:<10}  ║", {p.altitude, l.altitude}));
  out += kFrameBottom;
  return out;
}

// std::visit picks the runner by the action's type, and only `save` receives the unit system. Each
// if constexpr branch is discarded unless its type matches, so every alternative of the action
// variant needs its own branch here for the lambda to return a value.
CommandOutcome run_profile(Profile&& command, base::UnitSystem units) {
  return std::visit(
      [units](auto&& action) -> CommandOutcome {
        using Action = std::decay_t<decltype(action)>;
        if constexpr (std::is_same_v<Action, ProfileSave>) return run_save(std::move(action), units);
        if constexpr (std::is_same_v<Action, ProfileImport>) return run_import(std::move(action));
        if constexpr (std::is_same_v<Action, ProfileList>) return run_list();
        if constexpr (std::is_same_v<Action, ProfileShow>) return run_show(std::move(action));
        if constexpr (std::is_same_v<Action, ProfileDelete>) return run_delete(std::move(action));
      },
      std::move(command.action));
}

}  // namespace orvane::commands
