/*
 * Moves a parse result into the typed command records. Each record has a compile-time table of
 * (argument id, member pointer) pairs. bind_record walks that table in order, and take_field
 * removes each id's values from the Matches, converts them and records the ids typed on the
 * command line. bind_subcommand takes the chosen sub-command out of its parent and dispatches by
 * name to the binder of the matching variant alternative; profile's actions go through the same
 * step one level down. cli_from_matches first resolves the global units across all levels, then
 * binds the command.
 */
#include "cli/binding.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::cli {
namespace {

using args::ArgValues;
using args::Matches;
using args::Value;
using args::ValueSource;

// ---- The field tables: every record field under its argument id, in
// declaration order (which is also the order of extraction). ----------------

template <class Record, class Member>
struct Field {
  // The key take_field looks up in Matches for this field.
  std::string_view id;
  Member Record::*member;
};

// Lets the record and member types be deduced from the member pointer, so each table entry needs
// only the id and the member.
template <class Record, class Member>
constexpr Field<Record, Member> field(std::string_view id, Member Record::*member) {
  return {id, member};
}

// The id is the field's own name, so the two can never drift apart.
#define F(id) field(#id, &R::id)

// The primary template is only declared, so binding a record without a specialization below fails
// to compile instead of binding nothing.
template <class Record>
constexpr auto fields_of();

// Records whose commands take no arguments get an empty tuple, so bind_record takes nothing and
// returns a value-initialized record.
template <>
constexpr auto fields_of<commands::SolveJson>() {
  return std::tuple<>{};
}

template <>
constexpr auto fields_of<commands::Mcp>() {
  return std::tuple<>{};
}

// The order here is the extraction order, and it decides which error is reported when several ids
// are missing, since binding stops at the first failure.
template <>
constexpr auto fields_of<commands::Trajectory>() {
  using R = commands::Trajectory;
  return std::tuple{
      F(profile), F(profile_row), F(saved_profile), F(location), F(site), F(velocity),
      F(velocity_adjustment), F(angle), F(bc), F(bc_adjustment), F(mass), F(diameter),
      F(drag_model), F(max_range), F(time_step), F(wind_speed), F(wind_direction), F(wind_vertical),
      F(wind_segment), F(bc_segment), F(temperature), F(pressure), F(humidity), F(altitude),
      F(output), F(full), F(plot), F(auto_zero), F(sight_height), F(bore_height),
      F(ignore_ground_impact), F(use_bc_segments), F(drag_table), F(cant), F(print_bc_segments),
      F(enable_magnus), F(enable_coriolis), F(use_euler), F(use_rk4_fixed), F(enable_spin_drift),
      F(enable_aerodynamic_jump), F(enable_wind_shear), F(sample_trajectory), F(sample_interval),
      F(enable_pitch_damping), F(enable_precession), F(use_cluster_bc), F(bc_table),
      F(bc_table_dir), F(bc_table_auto), F(bc_table_url), F(bc_table_refresh), F(bullet_length),
      F(twist_rate), F(twist_right), F(latitude), F(longitude), F(shot_direction),
      F(shooting_angle), F(use_powder_sensitivity), F(powder_temp_sensitivity), F(powder_temp),
      F(powder_temp_curve), F(zero_velocity), F(zero_temperature), F(zero_pressure),
      F(zero_humidity), F(zero_altitude), F(zero_powder_temp), F(online), F(api_url),
      F(offline_fallback), F(compare), F(api_timeout), F(enable_weather_zones),
      F(enable_3d_weather), F(wind_shear_model), F(weather_zone_interpolation), F(target_speed),
      F(powder), F(bullet_name), F(location_name), F(output_file), F(font_scale), F(font_preset),
      F(bold_data), F(adjustment_unit)};
}

template <>
constexpr auto fields_of<commands::MonteCarlo>() {
  using R = commands::MonteCarlo;
  return std::tuple{
      F(velocity), F(angle), F(bc), F(mass), F(diameter), F(num_sims), F(velocity_std),
      F(angle_std), F(bc_std), F(wind_std), F(wind_direction_std), F(wind_speed), F(wind_direction),
      F(wind_vertical), F(target_distance), F(target_radius), F(drag_table), F(cant), F(wez),
      F(target_size), F(wind_call_error), F(wez_start), F(wez_end), F(wez_step), F(output)};
}

template <>
constexpr auto fields_of<commands::Zero>() {
  using R = commands::Zero;
  return std::tuple{
      F(velocity), F(bc), F(mass), F(diameter), F(target_distance), F(target_height),
      F(sight_height), F(temperature), F(pressure), F(humidity), F(altitude), F(drag_table),
      F(output)};
}

template <>
constexpr auto fields_of<commands::EstimateBC>() {
  using R = commands::EstimateBC;
  return std::tuple{
      F(velocity), F(mass), F(diameter), F(data), F(velocity_data), F(drag_model), F(zero_range),
      F(sight_height), F(temperature), F(pressure), F(humidity), F(altitude), F(distance1),
      F(drop1), F(distance2), F(drop2), F(output)};
}

template <>
constexpr auto fields_of<commands::GenerateBCSegments>() {
  using R = commands::GenerateBCSegments;
  return std::tuple{
      F(bc), F(mass), F(diameter), F(model), F(drag_model), F(output)};
}

template <>
constexpr auto fields_of<commands::TrueVelocity>() {
  using R = commands::TrueVelocity;
  return std::tuple{
      F(measured_drop), F(range), F(observed), F(drop_unit), F(bc), F(drag_model), F(mass),
      F(diameter), F(chrono_velocity), F(zero_distance), F(sight_height), F(temperature),
      F(pressure), F(humidity), F(altitude), F(units), F(bc_table_dir), F(bc_table_auto),
      F(bc_table_url), F(offline), F(offline_fallback), F(api_url), F(api_timeout),
      F(bullet_length), F(output)};
}

template <>
constexpr auto fields_of<commands::Mpbr>() {
  using R = commands::Mpbr;
  return std::tuple{
      F(profile), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(vital_zone),
      F(sight_height), F(temperature), F(pressure), F(humidity), F(altitude), F(output)};
}

template <>
constexpr auto fields_of<commands::ComeUps>() {
  using R = commands::ComeUps;
  return std::tuple{
      F(profile), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(zero_distance),
      F(start), F(end), F(step), F(adjustment_unit), F(sight_height), F(temperature), F(pressure),
      F(humidity), F(altitude), F(wind_speed), F(wind_direction), F(output)};
}

template <>
constexpr auto fields_of<commands::Lead>() {
  using R = commands::Lead;
  return std::tuple{
      F(profile), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(sight_height),
      F(temperature), F(pressure), F(humidity), F(altitude), F(wind_speed), F(wind_direction),
      F(use_powder_sensitivity), F(powder_temp_sensitivity), F(powder_temp), F(powder_temp_curve),
      F(target_speed), F(target_angle), F(target_length), F(start), F(end), F(step),
      F(adjustment_unit), F(output)};
}

template <>
constexpr auto fields_of<commands::WindCard>() {
  using R = commands::WindCard;
  return std::tuple{
      F(profile), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(zero_distance),
      F(wind_speeds), F(wind_angle), F(wind_angles), F(start), F(end), F(step), F(adjustment_unit),
      F(sight_height), F(temperature), F(pressure), F(humidity), F(altitude), F(output)};
}

template <>
constexpr auto fields_of<commands::Stability>() {
  using R = commands::Stability;
  return std::tuple{
      F(profile), F(mass), F(diameter), F(length), F(twist_rate), F(velocity), F(temperature),
      F(pressure), F(altitude), F(output)};
}

template <>
constexpr auto fields_of<commands::RangeTable>() {
  using R = commands::RangeTable;
  return std::tuple{
      F(profile), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(zero_distance),
      F(start), F(end), F(step), F(wind_speed), F(wind_direction), F(adjustment_unit),
      F(sight_height), F(temperature), F(pressure), F(humidity), F(altitude), F(output)};
}

template <>
constexpr auto fields_of<commands::ProfileSave>() {
  using R = commands::ProfileSave;
  return std::tuple{
      F(name), F(velocity), F(bc), F(mass), F(diameter), F(drag_model), F(twist_rate),
      F(sight_height), F(zero_distance), F(temperature), F(pressure), F(humidity), F(altitude),
      F(bullet_name), F(wind_speed), F(wind_direction), F(shooting_angle), F(auto_zero),
      F(twist_right), F(use_bc_segments), F(bullet_length)};
}

template <>
constexpr auto fields_of<commands::ProfileImport>() {
  using R = commands::ProfileImport;
  return std::tuple{
      F(file), F(name), F(dry_run), F(strict)};
}

template <>
constexpr auto fields_of<commands::ProfileList>() {
  return std::tuple<>{};
}

template <>
constexpr auto fields_of<commands::ProfileShow>() {
  using R = commands::ProfileShow;
  return std::tuple{
      F(name)};
}

template <>
constexpr auto fields_of<commands::ProfileDelete>() {
  using R = commands::ProfileDelete;
  return std::tuple{
      F(name)};
}

template <>
constexpr auto fields_of<commands::Completions>() {
  using R = commands::Completions;
  return std::tuple{
      F(shell)};
}
#undef F

// The argument counts of the commands, as the grammar declares them.
static_assert(std::tuple_size_v<decltype(fields_of<commands::Trajectory>())> == 87);
// Each count must match its table; adding or removing an F entry without changing the number stops
// compilation.
static_assert(std::tuple_size_v<decltype(fields_of<commands::MonteCarlo>())> == 25);
static_assert(std::tuple_size_v<decltype(fields_of<commands::Zero>())> == 13);
static_assert(std::tuple_size_v<decltype(fields_of<commands::EstimateBC>())> == 17);
static_assert(std::tuple_size_v<decltype(fields_of<commands::GenerateBCSegments>())> == 6);
static_assert(std::tuple_size_v<decltype(fields_of<commands::TrueVelocity>())> == 25);
static_assert(std::tuple_size_v<decltype(fields_of<commands::Mpbr>())> == 13);
static_assert(std::tuple_size_v<decltype(fields_of<commands::ComeUps>())> == 19);
static_assert(std::tuple_size_v<decltype(fields_of<commands::Lead>())> == 25);
static_assert(std::tuple_size_v<decltype(fields_of<commands::WindCard>())> == 20);
static_assert(std::tuple_size_v<decltype(fields_of<commands::Stability>())> == 10);
static_assert(std::tuple_size_v<decltype(fields_of<commands::RangeTable>())> == 19);
static_assert(std::tuple_size_v<decltype(fields_of<commands::ProfileSave>())> == 21);
static_assert(std::tuple_size_v<decltype(fields_of<commands::ProfileImport>())> == 4);

// ---- Converting one parsed value into a field's type ----------------------

template <class T>
struct is_optional : std::false_type {};
// Exposes the wrapped type so take_field can convert to the inner type and then store the result
// in the optional.
template <class T>
struct is_optional<std::optional<T>> : std::true_type {
  using value_type = T;
};

template <class T>
struct is_list : std::false_type {};
// Lists bind element by element, so the element type is what convert sees.
template <class T>
struct is_list<std::vector<T>> : std::true_type {
  using value_type = T;
};

// Raised when the parsed value's variant alternative differs from what the field's type needs.
BindError type_mismatch(std::string_view id) {
  return {BindError::Kind::TypeMismatch,
          "internal error: the argument '" + std::string(id) + "' holds a value of another type than its field"};
}

// Moves one parsed value into T; nothing when the value has another type.
template <class T>
std::optional<T> convert(Value& value) {
  // An enum arrives as a Choice index. An index at or past the enum's value count is refused; any
  // other index is cast to the enum, so with three values, index 2 becomes static_cast<T>(2) and
  // index 3 is refused.
  if constexpr (std::is_enum_v<T>) {
    const auto* choice = std::get_if<args::Choice>(&value);
    if (choice == nullptr || choice->index >= base::enum_values<T>().size()) return std::nullopt;
    return static_cast<T>(choice->index);
  } else if constexpr (std::is_same_v<T, std::filesystem::path>) {
    // Paths are built from strings. The string is moved out of the Value, which leaves the Value
    // holding an unspecified string afterwards.
    auto* text = std::get_if<std::string>(&value);
    if (text == nullptr) return std::nullopt;
    return std::filesystem::path(std::move(*text));
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, double> ||
                       std::is_same_v<T, float> || std::is_same_v<T, std::uint64_t>) {
    // These types must match the Value's alternative exactly; for instance, a double field does
    // not accept a uint64_t value.
    auto* typed = std::get_if<T>(&value);
    if (typed == nullptr) return std::nullopt;
    return std::move(*typed);
  } else {
    // A count of the machine's size, from the parser's 64-bit whole number.
    static_assert(std::is_unsigned_v<T> && std::is_integral_v<T>);
    const auto* whole = std::get_if<std::uint64_t>(&value);
    if (whole == nullptr) return std::nullopt;
    // Saturates rather than wraps: with a 32-bit T, 5000000000 becomes 4294967295.
    if (*whole > std::numeric_limits<T>::max()) return std::numeric_limits<T>::max();
    return static_cast<T>(*whole);
  }
}

// Takes the values of one id out of `matches` into `out`, by the rules of the
// field's kind: optional (absent without a value), list (empty without a
// value), and every other kind (a value is required).
template <class Member>
base::Result<void, BindError> take_field(Matches& matches, std::string_view id, Member& out,
                                         commands::TypedArguments& typed) {
  // Taking moves the entry out of matches, so after binding only the ids that no record names
  // remain there.
  std::optional<ArgValues> taken = matches.take(id);
  // An id that is present but has an empty value list counts as absent, the same as one the parser
  // never stored.
  const bool has_value = taken.has_value() && !taken->values.empty();
  // Only values typed on the command line are recorded; defaults the parser filled in are still
  // bound but leave typed untouched.
  if (has_value && taken->source == ValueSource::CommandLine) typed.add(std::string(id));

  if constexpr (is_list<Member>::value) {
    using Element = typename is_list<Member>::value_type;
    // Cleared first, so without a value the field ends empty whatever it held before.
    out.clear();
    if (!has_value) return {};
    out.reserve(taken->values.size());
    // Stops at the first element of the wrong type, leaving out with only the elements already
    // converted.
    for (Value& value : taken->values) {
      std::optional<Element> converted = convert<Element>(value);
      if (!converted) return base::Err(type_mismatch(id));
      out.push_back(std::move(*converted));
    }
    return {};
  } else if constexpr (is_optional<Member>::value) {
    using Inner = typename is_optional<Member>::value_type;
    // Reset first, so an absent id leaves the optional empty.
    out.reset();
    if (!has_value) return {};
    // Only the first value is used; any further values for the id are dropped along with the taken
    // entry.
    std::optional<Inner> converted = convert<Inner>(taken->values.front());
    if (!converted) return base::Err(type_mismatch(id));
    out = std::move(converted);
    return {};
  } else {
    // Plain fields have no empty state, so a missing value is an error, not a default.
    if (!has_value) {
      return base::Err(BindError{BindError::Kind::MissingRequiredArgument,
                           "the following required argument was not provided: " + std::string(id)});
    }
    std::optional<Member> converted = convert<Member>(taken->values.front());
    if (!converted) return base::Err(type_mismatch(id));
    out = std::move(*converted);
    return {};
  }
}

// Fills every field of a record, in declaration order; the first failure ends it.
template <class Record>
base::Result<Record, BindError> bind_record(Matches& matches) {
  // Value-initialized, so typed starts empty and any member the table does not name keeps its
  // initializer or zero.
  Record record{};
  std::optional<BindError> failure;
  // After a failure, later fields are skipped: their ids stay in matches and only the first error
  // is reported.
  auto take_one = [&](const auto& field) {
    if (failure) return;
    // The member pointer selects the field to fill. Every record's typed set collects the ids
    // typed on the command line.
    auto taken = take_field(matches, field.id, record.*(field.member), record.typed);
    if (!taken) failure = std::move(taken).error();
  };
  // The comma fold calls take_one for each table entry from left to right, which keeps declaration
  // order.
  std::apply([&](const auto&... fields) { (take_one(fields), ...); },
      fields_of<Record>());
  if (failure) return base::Err(std::move(*failure));
  return record;
}

// Profile has no fields of its own. Its record wraps the nested action, which is bound from the
// profile level's own sub-command.
template <>
base::Result<commands::Profile, BindError> bind_record<commands::Profile>(Matches& matches) {
  auto action = profile_action_from_matches(matches);
  if (!action) return base::Err(std::move(action).error());
  return commands::Profile{std::move(*action)};
}

// ---- Choosing the variant by the sub-command's name -----------------------

constexpr std::array<std::string_view, std::variant_size_v<commands::Commands>> kCommandNames = {
    "solve-json", "mcp",       "trajectory", "monte-carlo", "zero",      "estimate-bc",
    "generate-bc-segments",    "true-velocity", "mpbr",     "come-ups",  "lead",
    "wind-card",  "stability", "range-table", "profile",    "completions",
};

// Position i must name alternative i of ProfileAction, the same pairing kCommandNames keeps with
// Commands, because bind_subcommand calls the binder at the index where the name matches.
constexpr std::array<std::string_view, std::variant_size_v<commands::ProfileAction>> kProfileActionNames = {
    "save", "import", "list", "show", "delete",
};

// Binds the I-th alternative's record and builds the variant in place at index I, which keeps
// alternatives of the same type distinct.
template <class Variant, std::size_t I>
base::Result<Variant, BindError> bind_alternative(Matches& matches) {
  using Record = std::variant_alternative_t<I, Variant>;
  auto record = bind_record<Record>(matches);
  if (!record) return base::Err(std::move(record).error());
  return Variant(std::in_place_index<I>, std::move(*record));
}

// Takes the sub-command out of `parent` and binds the variant its name selects.
template <class Variant, std::size_t N>
base::Result<Variant, BindError> bind_subcommand(Matches& parent, const std::array<std::string_view, N>& names) {
  // The names array must have one entry per alternative, so that index i pairs names[i] with
  // alternative i.
  static_assert(N == std::variant_size_v<Variant>);
  // The sub-command leaves parent here; from now on its nested Matches belong to chosen.
  std::optional<std::pair<std::string, Matches>> chosen = parent.take_subcommand();
  if (!chosen) {
    return base::Err(
        BindError{BindError::Kind::MissingSubcommand, "a subcommand is required but one was not provided"});
  }
  auto& [name, nested] = *chosen;
  using Binder = base::Result<Variant, BindError> (*)(Matches&);
  // Builds one binder per alternative at compile time, in index order, so binders[i] binds
  // alternative i.
  constexpr auto binders = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Binder, N>{&bind_alternative<Variant, I>...};
  }(std::make_index_sequence<N>{});
  // A linear search: the first name equal to the sub-command's name selects the binder.
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == name) return binders[i](nested);
  }
  return base::Err(BindError{BindError::Kind::InvalidSubcommand, "the subcommand '" + name + "' wasn't recognized"});
}

// The value of the global `--units` that the command line means: the one
// typed at the deepest level (after the last command name) wins, a typed
// value wins over a default, and without any typed value the root's default
// stands. Returns the value and whether it was typed.
struct UnitsChoice {
  // The chosen entry inside matches, or null when the root holds no units entry and no level typed
  // one.
  const ArgValues* values = nullptr;
  // True only when the chosen value came from the command line at some level.
  bool typed = false;
};

// Starts from the root entry, whether default or typed, then walks down every sub-command level;
// each typed, non-empty entry replaces the choice, so the deepest one wins. For example, root
// typed A and true-velocity typed B gives B with typed true; if nothing was typed, the result is
// the root's default with typed false.
UnitsChoice effective_units(const Matches& root) {
  UnitsChoice choice{root.find("units"), false};
  for (const Matches* level = &root; level != nullptr; level = level->subcommand()) {
    const ArgValues* here = level->find("units");
    if (here != nullptr && !here->values.empty() && here->source == ValueSource::CommandLine) {
      choice = {here, true};
    }
  }
  return choice;
}

}  // namespace

base::Result<commands::Cli, BindError> cli_from_matches(Matches& root) {
  const UnitsChoice units_choice = effective_units(root);
  // No value exists to choose a unit system from, so this is reported as a missing required
  // argument.
  if (units_choice.values == nullptr || units_choice.values->values.empty()) {
    return base::Err(BindError{BindError::Kind::MissingRequiredArgument,
                         "the following required argument was not provided: units"});
  }
  // Copied, because convert moves out of its argument and the entry still sits in matches.
  Value units_value = units_choice.values->values.front();
  std::optional<base::UnitSystem> units = convert<base::UnitSystem>(units_value);
  if (!units) return base::Err(type_mismatch("units"));
  (void)root.take("units");

  // The root's units entry has just been removed, so it is not left among the unclaimed values; a
  // command record with its own units field still takes its own level's entry.
  auto commands = commands_from_matches(root);
  if (!commands) return base::Err(std::move(commands).error());

  // true-velocity reads its own `units` field: keep it in step with the
  // global value.
  if (auto* true_velocity = std::get_if<commands::TrueVelocity>(&*commands)) {
    // The record's field was bound from its own level. Overwriting it with the effective value
    // makes both agree; for example, a value typed at the root beats the sub-command's default.
    true_velocity->units = *units;
    // Marked typed whenever the global value was typed at any level, even if the field itself was
    // bound from a default.
    if (units_choice.typed) true_velocity->typed.add("units");
  }
  // The third member tells callers whether units came from the command line.
  return commands::Cli{*units, std::move(*commands), units_choice.typed};
}

// Takes the sub-command out of root and binds the Commands alternative that its name selects
// through kCommandNames.
base::Result<commands::Commands, BindError> commands_from_matches(Matches& root) {
  return bind_subcommand<commands::Commands>(root, kCommandNames);
}

// Reached from bind_record for Profile, with the profile level's Matches.
base::Result<commands::ProfileAction, BindError> profile_action_from_matches(Matches& profile) {
  return bind_subcommand<commands::ProfileAction>(profile, kProfileActionNames);
}

}  // namespace orvane::cli
