/*
 * Resolves the projectile, station and sight inputs shared by the table commands, with a
 * per-command rule deciding which values are demanded. resolve_table_inputs runs its steps in a
 * fixed order: atmosphere options, profile loading, then demanded values. The first failure is
 * returned as an error before the later steps run. add_profile_drag_curve_and_bands is a separate
 * step over already resolved inputs. table_ranges turns the range options into a list and prints
 * any sweep warning.
 */
#include "commands/table_inputs.h"

#include <string_view>
#include <utility>

#include "analysis/range_sweep.h"
#include "base/command_units.h"
#include "base/std_streams.h"
#include "commands/dispatch_messages.h"
#include "commands/drag_helpers.h"
#include "profiles/unit_converter.h"

namespace orvane::commands {
namespace {

// What each command takes of the rule.
struct TableCommandRule {
  TableCommand command;
  bool demands_velocity_and_bc;  // else: velocity defaulted, no BC (stability)
  bool has_sight_and_drag_model;
};
// There is one entry per TableCommand value. Stability alone neither demands velocity and BC nor
// takes sight height or drag model.
constexpr TableCommandRule kRules[] = {
    {TableCommand::Mpbr, true, true},       {TableCommand::ComeUps, true, true},
    {TableCommand::Lead, true, true},       {TableCommand::WindCard, true, true},
    {TableCommand::RangeTable, true, true}, {TableCommand::Stability, false, false},
};

// This is a linear search over the rules. A command without an entry gets the first entry's rule,
// so each new TableCommand value needs its own row.
const TableCommandRule& rule_of(TableCommand command) {
  for (const TableCommandRule& rule : kRules) {
    if (rule.command == command) return rule;
  }
  return kRules[0];
}

// One demanded value: the command line's, else the profile's.
struct Demanded {
  std::string_view option;
  // Binds to the option inside the caller's TableInputOptions, so a Demanded entry is usable only
  // while those options live.
  const std::optional<double>& typed;
  // Pointer to the profile field that is read when the option is absent.
  double profiles::ProfileData::*saved;
  // Points into the TableInputs being built; the resolution loop writes it once.
  double* resolved;
};

}  // namespace

base::Result<TableInputs, ProgramError> resolve_table_inputs(TableCommand command,
                                                       const TableInputOptions& options,
                                                       base::UnitSystem units) {
  const TableCommandRule& rule = rule_of(command);
  const bool imperial = units == base::UnitSystem::Imperial;
  TableInputs in;

  // Temperature and pressure are checked before the profile is loaded, so a bad atmosphere option
  // is reported even when the profile would also fail.
  auto temperature = profiles::UnitConverter::resolve_temperature(options.temperature, units);
  if (!temperature) return base::Err(ProgramError(temperature.error()));
  in.temperature = *temperature;
  auto pressure = profiles::UnitConverter::resolve_pressure(options.pressure, units);
  if (!pressure) return base::Err(ProgramError(pressure.error()));
  in.pressure = *pressure;

  if (options.profile) {
    auto loaded = load_saved_profile(units, *options.profile);
    // A load failure already carries its full message and is returned unchanged.
    if (!loaded) return base::Err(std::move(loaded).error());
    in.profile = std::move(loaded).value();
  }
  const std::optional<profiles::ProfileData>& profile = in.profile;

  std::vector<Demanded> demanded;
  // Push order decides which missing value is reported: with nothing typed and no profile,
  // --velocity is the one named.
  if (rule.demands_velocity_and_bc) {
    demanded.push_back({"--velocity", options.velocity, &profiles::ProfileData::velocity, &in.velocity});
    demanded.push_back({"--bc", options.bc, &profiles::ProfileData::bc, &in.bc});
  }
  demanded.push_back({"--mass", options.mass, &profiles::ProfileData::mass, &in.mass});
  demanded.push_back({"--diameter", options.diameter, &profiles::ProfileData::diameter, &in.diameter});
  // A typed value beats the profile's. With neither, the loop returns at the first missing entry,
  // so later entries are never checked.
  for (const Demanded& value : demanded) {
    if (value.typed) {
      *value.resolved = *value.typed;
    } else if (profile) {
      *value.resolved = (*profile).*value.saved;
    } else {
      return base::Err(ProgramError::own_message("Error: " + std::string(value.option) +
                                           " is required (or use --profile)"));
    }
  }

  // Stability's velocity is set here, after the loop, and never from the profile. For example, an
  // imperial run without --velocity gets 2700 even when a profile is loaded.
  if (!rule.demands_velocity_and_bc) {
    in.velocity = options.velocity.value_or(imperial ? kStabilityDefaultVelocityFps
                                                     : kStabilityDefaultVelocityMps);
  }
  if (rule.has_sight_and_drag_model) {
    if (options.sight_height) {
      in.sight_height = *options.sight_height;
    } else if (profile && profile->sight_height) {
      in.sight_height = *profile->sight_height;
    } else {
      in.sight_height = base::CommandUnits(units).default_sight_height();
    }
    // The profile's drag model is used only when velocity was not typed. Typing --velocity
    // switches to --drag-model even with a profile loaded.
    in.drag_model = profile && !options.velocity ? parse_drag_model_arg(profile->drag_model)
                                                 : options.drag_model;
  }
  return in;
}

// With no profile, the inputs are left untouched and the call succeeds. BC bands are stored before
// the curve is checked, so after a curve failure the inputs already hold the bands.
base::Result<void, ProgramError> add_profile_drag_curve_and_bands(TableInputs& in) {
  if (!in.profile) return {};
  const profiles::ProfileData& profile = *in.profile;
  if (profile.bc_segments) in.bc_segments = bc_segments_from_profile(*profile.bc_segments);
  if (profile.drag_curve) {
    auto curve = drag_table_from_profile(*profile.drag_curve);
    if (!curve) return base::Err(invalid_drag_curve_failure(curve.error()));
    in.drag_table = std::move(curve).value();
  }
  return {};
}

base::Result<std::vector<double>, ProgramError> table_ranges(double start, double end, double step) {
  auto swept = analysis::sweep_ranges(start, end, step);
  if (!swept) return base::Err(ProgramError(swept.error()));
  // The warning is printed at once, before any table output, and the ranges are still returned.
  if (!swept->warning.empty()) base::standard_error() << swept->warning;
  return std::move(swept->ranges);
}

}  // namespace orvane::commands
