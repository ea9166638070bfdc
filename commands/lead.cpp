#include "commands/lead.h"

#include <utility>

#include "analysis/lead_table.h"
#include "base/command_units.h"
#include "commands/table_inputs.h"
#include "profiles/unit_converter.h"

namespace orvane::cli {

CommandOutcome run_lead(Lead&& args, UnitSystem system) {
  auto resolved = resolve_table_inputs(TableCommand::Lead, table_input_options(args), system);
  if (!resolved) return std::move(resolved).error();
  TableInputs& in = *resolved;
  const CommandUnits units(system);

  LeadTableRequest request;
  if (args.powder_temp) request.powder_temp_c = units.temperature_c(*args.powder_temp);
  request.powder_reference_temp = args.powder_temp.value_or(units.default_powder_reference_temp());
  request.powder_temp_sensitivity =
      args.powder_temp_sensitivity.value_or(units.default_powder_sensitivity());
  if (args.powder_temp_curve) {
    auto curve = parse_powder_temp_curve(*args.powder_temp_curve, system);
    if (!curve) return Err(ProgramError(curve.error()));
    request.powder_temp_curve = std::move(curve).value();
  }
  request.use_powder_sensitivity = args.use_powder_sensitivity;
  if (auto stop = add_profile_drag_curve_and_bands(in)) return std::move(*stop);

  request.drag_model = in.drag_model;
  request.units = system;
  request.adjustment_unit = args.adjustment_unit;
  request.output = args.output;
  request.shot = in.shot(args.humidity, args.altitude);
  request.wind_speed = args.wind_speed;
  request.wind_direction = args.wind_direction;
  request.target_speed = args.target_speed;
  request.target_angle = args.target_angle;
  request.target_length = args.target_length;
  request.start = args.start;
  request.end = args.end;
  request.step = args.step;
  request.bc_segments = std::move(in.bc_segments);
  request.drag_table = std::move(in.drag_table);

  auto printed = handle_lead(std::move(request));
  if (!printed) return Err(ProgramError(printed.error()));
  return 0;
}

}  // namespace orvane::cli
