#include "commands/trajectory/trajectory_inputs.h"

#include <cmath>

#include "base/command_units.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "commands/drag_helpers.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

// The muzzle velocity and BC when nobody gives them: 2800 ft/s in both
// unit systems, and 0.5.
constexpr double kDefaultVelocityFps = 2800.0;
constexpr double kDefaultVelocityMps = 853.44;
constexpr double kDefaultBc = 0.5;

profiles::CsvRow load_row(const std::optional<std::filesystem::path>& file,
                const std::optional<std::string>& row_name, std::string_view what_loaded,
                std::string_view what_failed) {
  if (!file || !row_name) return {};
  auto row = profiles::load_csv_row(*file, *row_name);
  if (!row) {
    base::standard_error() << "Warning: Failed to load " << what_failed << ": " << row.error() << '\n';
    return {};
  }
  base::standard_error() << "Loaded " << what_loaded << " '" << *row_name << "' from "
            << base::debug_quote(file->string()) << '\n';
  return std::move(row).value();
}

// Velocity and BC, each with its adjustment: the command line, the profile
// row (a velocity or BC only when positive), the saved profile, the default.
void resolve_velocity_and_bc(const Trajectory& args, const TrajectorySources& sources,
                             base::UnitSystem units, ResolvedTrajectoryInputs& in) {
  const profiles::CsvRow& profile_row = sources.profile_row;
  const std::optional<profiles::ProfileData>& saved = sources.saved_profile;
  if (args.velocity) {
    in.velocity = *args.velocity;
  } else if (const double row = profiles::csv_get_f64(profile_row, {"VELOCITY", "MV", "MUZZLE_VELOCITY"}, 0.0);
             row > 0.0) {
    in.velocity = row;
  } else if (saved) {
    in.velocity = saved->velocity;
  } else {
    in.velocity = units == base::UnitSystem::Imperial ? kDefaultVelocityFps : kDefaultVelocityMps;
  }
  in.velocity_adjustment = args.given("velocity_adjustment")
                               ? args.velocity_adjustment
                               : profiles::csv_get_f64(profile_row, {"VELOCITY_ADJ", "VEL_ADJ"}, 0.0);
  if (args.bc) {
    in.bc = *args.bc;
  } else if (const double row = profiles::csv_get_f64(profile_row, {"BC"}, 0.0); row > 0.0) {
    in.bc = row;
  } else if (saved) {
    in.bc = saved->bc;
  } else {
    in.bc = kDefaultBc;
  }
  in.bc_adjustment = args.given("bc_adjustment")
                         ? args.bc_adjustment
                         : profiles::csv_get_f64(profile_row, {"BC_ADJ", "BC_ADJUSTMENT"}, 1.0);
}

// Mass and diameter come from the command line or the saved profile only,
// and the command cannot go on without them.
base::Result<double, ProgramError> required_bullet_value(std::optional<double> typed,
                                                   std::optional<double> saved,
                                                   std::string_view option) {
  if (typed) return *typed;
  if (saved) return *saved;
  return base::Err(ProgramError::own_message("Error: " + std::string(option) +
                                       " is required (or use --saved-profile)"));
}

// Wind speed and direction: a saved profile's speed comes with its own
// direction, so that a saved crosswind stays a crosswind.
void resolve_wind(const Trajectory& args, const TrajectorySources& sources,
                  ResolvedTrajectoryInputs& in) {
  const std::optional<profiles::ProfileData>& saved = sources.saved_profile;
  bool wind_from_profile = false;
  if (args.given("wind_speed")) {
    in.wind_speed = args.wind_speed;
  } else if (saved && saved->wind_speed) {
    in.wind_speed = *saved->wind_speed;
    wind_from_profile = true;
  } else {
    in.wind_speed = 0.0;
  }
  if (args.given("wind_direction")) {
    in.wind_direction = args.wind_direction;
  } else if (wind_from_profile && saved->wind_direction) {
    in.wind_direction = *saved->wind_direction;
  } else {
    in.wind_direction = profiles::csv_get_f64(sources.location_row, {"WIND_DIR", "WIND_DIRECTION"}, 0.0);
  }
}

// A station value in command-line units, and whether the user supplied it
// (typed, or read from a CSV row) rather than taking the default.
struct StationValue {
  double value = 0.0;
  bool supplied = false;
};

// The first listed column of a row that reads as a number, with where it
// was read: values from CSV rows pass the same range checks as the options,
// and their messages name the column and the row, not an option nobody
// typed.
struct RowValue {
  double value = 0.0;
  profiles::CsvValueSource source;
};

std::optional<RowValue> row_value(const profiles::CsvRow& row, std::initializer_list<std::string_view> columns,
                                  std::string_view row_name) {
  auto found = csv_number_with_column(row, columns);
  if (!found) return std::nullopt;
  return RowValue{found->value, profiles::CsvValueSource{found->column, row_name}};
}

using StationRangeCheck = base::Result<double> (*)(std::optional<double>, base::UnitSystem,
                                             const std::optional<profiles::CsvValueSource>&);

// The typed value, else the row's, through the range check; with neither
// the check gives the default, which nobody supplied.
base::Result<StationValue, ProgramError> checked_station_value(std::optional<double> typed,
                                                         const std::optional<RowValue>& from_row,
                                                         StationRangeCheck check,
                                                         base::UnitSystem units) {
  std::optional<double> value = typed;
  std::optional<profiles::CsvValueSource> source;
  if (!value && from_row) {
    value = from_row->value;
    source = from_row->source;
  }
  auto checked = check(value, units, source);
  if (!checked) return base::Err(ProgramError(checked.error()));
  return StationValue{*checked, value.has_value()};
}

// Temperature: the location row's, else the profile row's zero-day one.
base::Result<StationValue, ProgramError> resolve_station_temperature(const Trajectory& args,
                                                               const TrajectorySources& sources,
                                                               base::UnitSystem units) {
  std::optional<RowValue> from_row =
      row_value(sources.location_row, {"TARGET_TEMP", "TEMPERATURE", "TEMP"}, "location");
  if (!from_row) from_row = row_value(sources.profile_row, {"ZERO_TEMP"}, "profile");
  return checked_station_value(args.temperature, from_row, profiles::UnitConverter::resolve_temperature,
                               units);
}

base::Result<StationValue, ProgramError> resolve_station_pressure(const Trajectory& args,
                                                            const TrajectorySources& sources,
                                                            base::UnitSystem units) {
  return checked_station_value(
      args.pressure,
      row_value(sources.location_row, {"PRESSURE", "PRESSURE(HPA OR INHG)"}, "location"),
      profiles::UnitConverter::resolve_pressure, units);
}

// The zero distance in command-line units, or nothing (no zeroing): the
// command line, a positive zero column of the profile row, the saved
// profile's auto-zero, then its zero distance.
std::optional<double> zero_distance(const Trajectory& args, const TrajectorySources& sources) {
  const std::optional<profiles::ProfileData>& saved = sources.saved_profile;
  if (args.auto_zero) return *args.auto_zero;
  if (const double row =
          profiles::csv_get_f64(sources.profile_row, {"ZERO_RANGE", "ZERO_DISTANCE", "ZERO"}, 0.0);
      row > 0.0) {
    return row;
  }
  if (saved && saved->auto_zero) return *saved->auto_zero;
  if (saved && saved->zero_distance) return *saved->zero_distance;
  return std::nullopt;
}

// Drag model, BC segments wanted, twist, shooting angle, bullet length and
// sight height: the command line, else the saved profile.
void resolve_rifle(const Trajectory& args, const std::optional<profiles::ProfileData>& saved,
                   base::UnitSystem units, ResolvedTrajectoryInputs& in) {
  // A typed --drag-model wins; the saved profile's model applies only when
  // neither velocity nor BC was typed.
  if (!args.given("drag_model") && saved && !args.velocity && !args.bc) {
    in.drag_model = parse_drag_model_arg(saved->drag_model);
  } else {
    in.drag_model = args.drag_model;
  }
  in.use_bc_segments = args.use_bc_segments || (saved && saved->use_bc_segments.value_or(false));
  // A typed --twist-right wins over the saved profile.
  if (!args.given("twist_right") && saved && saved->twist_right) {
    in.twist_right = *saved->twist_right;
  } else {
    in.twist_right = args.twist_right;
  }
  if (args.given("shooting_angle")) {
    in.shooting_angle = args.shooting_angle;
  } else if (saved && saved->shooting_angle) {
    in.shooting_angle = *saved->shooting_angle;
  }
  in.bullet_length = args.bullet_length ? args.bullet_length
                                        : (saved ? saved->bullet_length : std::nullopt);
  in.sight_height = args.sight_height ? args.sight_height
                                      : (saved ? saved->sight_height : std::nullopt);
  const std::optional<double> twist = args.twist_rate ? args.twist_rate
                                                      : (saved ? saved->twist_rate : std::nullopt);
  if (twist) in.twist_rate_inches = base::CommandUnits(units).length_in(*twist);
}

// The linear powder model: --powder-temp is the powder's temperature and,
// as typed, the temperature at which the stated velocity was measured.
void resolve_powder_model(const Trajectory& args, base::UnitSystem units, ResolvedTrajectoryInputs& in) {
  const base::CommandUnits u(units);
  if (args.powder_temp) {
    in.powder_temp_c = u.temperature_c(*args.powder_temp);
    in.powder_reference_temp = *args.powder_temp;
  } else {
    in.powder_reference_temp = u.default_powder_reference_temp();
  }
  in.powder_temp_sensitivity =
      args.powder_temp_sensitivity.value_or(u.default_powder_sensitivity());
}

}  // namespace

std::optional<double> csv_number(const profiles::CsvRow& row, std::initializer_list<std::string_view> names) {
  // csv_get_f64 gives its default when no listed column reads as a number;
  // two different defaults tell a column's number from the fallback.
  const double with_zero = profiles::csv_get_f64(row, names, 0.0);
  const double with_one = profiles::csv_get_f64(row, names, 1.0);
  const bool same = with_zero == with_one || (std::isnan(with_zero) && std::isnan(with_one));
  if (!same) return std::nullopt;
  return with_zero;
}

std::optional<CsvNumber> csv_number_with_column(const profiles::CsvRow& row,
                                                std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (auto value = csv_number(row, {name})) return CsvNumber{name, *value};
  }
  return std::nullopt;
}

base::Result<std::vector<engine::PowderCurvePoint>> parse_finite_powder_temp_curve(std::string_view text,
                                                                     base::UnitSystem units) {
  // Walk the points as the parser does; the first point that the parser
  // would take but whose temperature or velocity is not finite is refused
  // here. Every other fault is the parser's to report.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = base::trim_white_space(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) break;
    const std::string_view temperature_text = base::trim_white_space(piece.substr(0, colon));
    const auto temperature = parse_number_text(temperature_text);
    if (!temperature) break;
    if (!std::isfinite(*temperature)) {
      return base::Err("invalid temperature '" + std::string(temperature_text) +
                 "' in --powder-temp-curve");
    }
    const std::string_view velocity_text = base::trim_white_space(piece.substr(colon + 1));
    const auto velocity = parse_number_text(velocity_text);
    if (!velocity) break;
    if (!std::isfinite(*velocity)) {
      return base::Err("invalid velocity '" + std::string(velocity_text) + "' in --powder-temp-curve");
    }
    if (!(*velocity > 0.0)) break;
  }
  return profiles::parse_powder_temp_curve(text, units);
}

base::Result<TrajectorySources, ProgramError> load_trajectory_sources(const Trajectory& args,
                                                               base::UnitSystem units) {
  TrajectorySources sources;
  sources.profile_row = load_row(args.profile, args.profile_row, "profile", "profile");
  if (args.saved_profile) {
    auto profile = profiles::load_profile_for_units(*args.saved_profile, units);
    if (!profile) {
      return base::Err(ProgramError::own_message("Error loading saved profile: " + profile.error()));
    }
    base::standard_error() << "Loaded saved profile '" << profile->name << "'\n";
    sources.saved_profile = std::move(profile).value();
  }
  sources.location_row = load_row(args.location, args.site, "location", "location");
  return sources;
}

base::Result<ResolvedTrajectoryInputs, ProgramError> resolve_trajectory_inputs(
    const Trajectory& args, const TrajectorySources& sources, base::UnitSystem units) {
  const std::optional<profiles::ProfileData>& saved = sources.saved_profile;
  ResolvedTrajectoryInputs in;
  // In this order, so that a missing mass is reported before a bad
  // temperature.
  resolve_velocity_and_bc(args, sources, units, in);
  auto mass = required_bullet_value(args.mass, saved ? std::optional(saved->mass) : std::nullopt,
                                    "--mass");
  if (!mass) return base::Err(std::move(mass).error());
  in.mass = *mass;
  auto diameter = required_bullet_value(
      args.diameter, saved ? std::optional(saved->diameter) : std::nullopt, "--diameter");
  if (!diameter) return base::Err(std::move(diameter).error());
  in.diameter = *diameter;
  resolve_wind(args, sources, in);
  auto temperature = resolve_station_temperature(args, sources, units);
  if (!temperature) return base::Err(std::move(temperature).error());
  in.temperature = temperature->value;
  in.temperature_supplied = temperature->supplied;
  auto pressure = resolve_station_pressure(args, sources, units);
  if (!pressure) return base::Err(std::move(pressure).error());
  in.pressure = pressure->value;
  in.pressure_supplied = pressure->supplied;
  in.humidity =
      args.given("humidity") ? args.humidity : profiles::csv_get_f64(sources.location_row, {"HUMIDITY"}, 50.0);
  in.altitude = args.given("altitude")
                    ? args.altitude
                    : profiles::csv_get_f64(sources.location_row, {"ALTITUDE", "ALT"},
                                  profiles::csv_get_f64(sources.profile_row, {"ZERO_ALT"}, 0.0));
  in.zero_distance = zero_distance(args, sources);
  resolve_rifle(args, saved, units, in);
  resolve_powder_model(args, units, in);
  if (args.powder_temp_curve) {
    auto curve = parse_finite_powder_temp_curve(*args.powder_temp_curve, units);
    if (!curve) return base::Err(ProgramError(curve.error()));
    in.powder_temp_curve = std::move(curve).value();
  }
  return in;
}

}  // namespace orvane::commands
