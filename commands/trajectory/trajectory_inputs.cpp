#include "base/std_streams.h"
#include "commands/trajectory/trajectory_inputs.h"

#include <cmath>

#include "base/text_format.h"
#include "commands/drag_helpers.h"
#include "profiles/unit_converter.h"

namespace orvane::cli {
namespace {

// The muzzle velocity when nobody gives one: 2800 ft/s in both unit systems.
constexpr double kDefaultVelocityFps = 2800.0;
constexpr double kDefaultVelocityMps = 853.44;

TrajectoryStop own_message(std::string text) {
  return TrajectoryStop{TrajectoryStop::Kind::OwnMessage, std::move(text)};
}
TrajectoryStop error_text(std::string text) {
  return TrajectoryStop{TrajectoryStop::Kind::Error, std::move(text)};
}

CsvRow load_row(const std::optional<std::filesystem::path>& file,
                const std::optional<std::string>& row_name, std::string_view what_loaded,
                std::string_view what_failed) {
  if (!file || !row_name) return {};
  auto row = load_csv_row(*file, *row_name);
  if (!row) {
    standard_error() << "Warning: Failed to load " << what_failed << ": " << row.error() << '\n';
    return {};
  }
  standard_error() << "Loaded " << what_loaded << " '" << *row_name << "' from "
            << debug_quote(file->string()) << '\n';
  return std::move(row).value();
}

}  // namespace

std::optional<double> csv_number(const CsvRow& row, std::initializer_list<std::string_view> names) {
  // csv_get_f64 gives its default when no listed column reads as a number;
  // two different defaults tell a column's number from the fallback.
  const double with_zero = csv_get_f64(row, names, 0.0);
  const double with_one = csv_get_f64(row, names, 1.0);
  const bool same = with_zero == with_one || (std::isnan(with_zero) && std::isnan(with_one));
  if (!same) return std::nullopt;
  return with_zero;
}

std::optional<CsvNumber> csv_number_with_column(const CsvRow& row,
                                                std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (auto value = csv_number(row, {name})) return CsvNumber{name, *value};
  }
  return std::nullopt;
}

Result<std::vector<PowderCurvePoint>> parse_finite_powder_temp_curve(std::string_view text,
                                                                     UnitSystem units) {
  // Walk the points as the parser does; the first point that the parser
  // would take but whose temperature or velocity is not finite is refused
  // here. Every other fault is the parser's to report.
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view piece = trim_unicode_space(text.substr(start, end - start));
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) break;
    const std::string_view temperature_text = trim_unicode_space(piece.substr(0, colon));
    const auto temperature = parse_number_text(temperature_text);
    if (!temperature) break;
    if (!std::isfinite(*temperature)) {
      return Err("invalid temperature '" + std::string(temperature_text) +
                 "' in --powder-temp-curve");
    }
    const std::string_view velocity_text = trim_unicode_space(piece.substr(colon + 1));
    const auto velocity = parse_number_text(velocity_text);
    if (!velocity) break;
    if (!std::isfinite(*velocity)) {
      return Err("invalid velocity '" + std::string(velocity_text) + "' in --powder-temp-curve");
    }
    if (!(*velocity > 0.0)) break;
  }
  return parse_powder_temp_curve(text, units);
}

Result<TrajectorySources, TrajectoryStop> load_trajectory_sources(const Trajectory& args,
                                                                 UnitSystem units) {
  TrajectorySources sources;
  sources.profile_row = load_row(args.profile, args.profile_row, "profile", "profile");
  if (args.saved_profile) {
    auto profile = load_profile_for_units(*args.saved_profile, units);
    if (!profile) {
      return Err(own_message("Error loading saved profile: " + profile.error()));
    }
    standard_error() << "Loaded saved profile '" << profile->name << "'\n";
    sources.saved_profile = std::move(profile).value();
  }
  sources.location_row = load_row(args.location, args.site, "location", "location");
  return sources;
}

Result<ResolvedTrajectoryInputs, TrajectoryStop> resolve_trajectory_inputs(
    const Trajectory& args, const TrajectorySources& sources, UnitSystem units) {
  const bool imperial = units == UnitSystem::Imperial;
  const CsvRow& profile_row = sources.profile_row;
  const CsvRow& location_row = sources.location_row;
  const std::optional<ProfileData>& saved = sources.saved_profile;
  ResolvedTrajectoryInputs in;

  // 1. Velocity.
  if (args.velocity) {
    in.velocity = *args.velocity;
  } else if (const double row = csv_get_f64(profile_row, {"VELOCITY", "MV", "MUZZLE_VELOCITY"}, 0.0);
             row > 0.0) {
    in.velocity = row;
  } else if (saved) {
    in.velocity = saved->velocity;
  } else {
    in.velocity = imperial ? kDefaultVelocityFps : kDefaultVelocityMps;
  }
  // 2. Velocity adjustment.
  in.velocity_adjustment = args.given("velocity_adjustment")
                               ? args.velocity_adjustment
                               : csv_get_f64(profile_row, {"VELOCITY_ADJ", "VEL_ADJ"}, 0.0);
  // 3. BC.
  if (args.bc) {
    in.bc = *args.bc;
  } else if (const double row = csv_get_f64(profile_row, {"BC"}, 0.0); row > 0.0) {
    in.bc = row;
  } else if (saved) {
    in.bc = saved->bc;
  } else {
    in.bc = 0.5;
  }
  // 4. BC adjustment.
  in.bc_adjustment = args.given("bc_adjustment")
                         ? args.bc_adjustment
                         : csv_get_f64(profile_row, {"BC_ADJ", "BC_ADJUSTMENT"}, 1.0);
  // 5, 6. Mass and diameter: the command line or the saved profile only.
  if (args.mass) {
    in.mass = *args.mass;
  } else if (saved) {
    in.mass = saved->mass;
  } else {
    return Err(own_message("Error: --mass is required (or use --saved-profile)"));
  }
  if (args.diameter) {
    in.diameter = *args.diameter;
  } else if (saved) {
    in.diameter = saved->diameter;
  } else {
    return Err(own_message("Error: --diameter is required (or use --saved-profile)"));
  }
  // 7, 8. Wind: a saved profile's speed comes with its own direction, so
  // that a saved crosswind stays a crosswind.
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
    in.wind_direction = csv_get_f64(location_row, {"WIND_DIR", "WIND_DIRECTION"}, 0.0);
  }
  // 9. Temperature.
  if (args.temperature) {
    auto checked = UnitConverter::resolve_temperature(args.temperature, units);
    if (!checked) return Err(error_text(checked.error()));
    in.temperature = *checked;
    in.temperature_supplied = true;
  } else if (auto row = csv_number_with_column(location_row, {"TARGET_TEMP", "TEMPERATURE", "TEMP"})) {
    // Values from CSV rows pass the same range check as the option; the
    // message names the column and row, not an option nobody typed.
    auto checked = UnitConverter::resolve_temperature(row->value, units, CsvValueSource{row->column, "location"});
    if (!checked) return Err(error_text(checked.error()));
    in.temperature = *checked;
    in.temperature_supplied = true;
  } else if (auto zero_day = csv_number_with_column(profile_row, {"ZERO_TEMP"})) {
    auto checked =
        UnitConverter::resolve_temperature(zero_day->value, units, CsvValueSource{zero_day->column, "profile"});
    if (!checked) return Err(error_text(checked.error()));
    in.temperature = *checked;
    in.temperature_supplied = true;
  } else {
    in.temperature = imperial ? 59.0 : 15.0;
  }
  // 10. Pressure.
  if (args.pressure) {
    auto checked = UnitConverter::resolve_pressure(args.pressure, units);
    if (!checked) return Err(error_text(checked.error()));
    in.pressure = *checked;
    in.pressure_supplied = true;
  } else if (auto row = csv_number_with_column(location_row, {"PRESSURE", "PRESSURE(HPA OR INHG)"})) {
    auto checked = UnitConverter::resolve_pressure(row->value, units, CsvValueSource{row->column, "location"});
    if (!checked) return Err(error_text(checked.error()));
    in.pressure = *checked;
    in.pressure_supplied = true;
  } else {
    in.pressure = imperial ? 29.92 : 1013.25;
  }
  // 11. Humidity.
  in.humidity =
      args.given("humidity") ? args.humidity : csv_get_f64(location_row, {"HUMIDITY"}, 50.0);
  // 12. Altitude.
  in.altitude = args.given("altitude")
                    ? args.altitude
                    : csv_get_f64(location_row, {"ALTITUDE", "ALT"},
                                  csv_get_f64(profile_row, {"ZERO_ALT"}, 0.0));
  // 13. Zero distance.
  if (args.auto_zero) {
    in.zero_distance = *args.auto_zero;
  } else if (const double row =
                 csv_get_f64(profile_row, {"ZERO_RANGE", "ZERO_DISTANCE", "ZERO"}, 0.0);
             row > 0.0) {
    in.zero_distance = row;
  } else if (saved && saved->auto_zero) {
    in.zero_distance = *saved->auto_zero;
  } else if (saved && saved->zero_distance) {
    in.zero_distance = *saved->zero_distance;
  }
  // 14. Drag model: a typed --drag-model wins; the saved profile's model
  // applies only when neither velocity nor BC was typed.
  if (!args.given("drag_model") && saved && !args.velocity && !args.bc) {
    in.drag_model = parse_drag_model_arg(saved->drag_model);
  } else {
    in.drag_model = args.drag_model;
  }
  // 15. BC segments wanted.
  in.use_bc_segments = args.use_bc_segments || (saved && saved->use_bc_segments.value_or(false));
  // 16. Twist hand: a typed --twist-right wins over the saved profile.
  if (!args.given("twist_right") && saved && saved->twist_right) {
    in.twist_right = *saved->twist_right;
  } else {
    in.twist_right = args.twist_right;
  }
  // 17. Shooting angle.
  if (args.given("shooting_angle")) {
    in.shooting_angle = args.shooting_angle;
  } else if (saved && saved->shooting_angle) {
    in.shooting_angle = *saved->shooting_angle;
  }
  // 18-20. Bullet length, sight height, twist rate.
  in.bullet_length = args.bullet_length ? args.bullet_length
                                        : (saved ? saved->bullet_length : std::nullopt);
  in.sight_height = args.sight_height ? args.sight_height
                                      : (saved ? saved->sight_height : std::nullopt);
  std::optional<double> twist = args.twist_rate ? args.twist_rate
                                                : (saved ? saved->twist_rate : std::nullopt);
  if (twist && !imperial) *twist /= 25.4;
  in.twist_rate_inches = twist;
  // 21, 22. Powder temperature and sensitivity.
  if (args.powder_temp) {
    in.powder_temp_c = imperial ? (*args.powder_temp - 32.0) * 5.0 / 9.0 : *args.powder_temp;
    in.powder_reference_temp = *args.powder_temp;
  } else {
    in.powder_reference_temp = imperial ? 70.0 : 21.11111111111111;
  }
  in.powder_temp_sensitivity =
      args.powder_temp_sensitivity.value_or(imperial ? 1.0 : 0.54864);
  // 23. Powder curve.
  if (args.powder_temp_curve) {
    auto curve = parse_finite_powder_temp_curve(*args.powder_temp_curve, units);
    if (!curve) return Err(error_text(curve.error()));
    in.powder_temp_curve = std::move(curve).value();
  }
  return in;
}

}  // namespace orvane::cli
