/*
 * Turns the estimate-bc command line into an SI fit request, checks it for drops that look read
 * off a zeroed dope card, fits a BC for each requested drag model and prints the variants as a
 * table, CSV or JSON. bc_estimation_request converts and validates, returning the first failure it
 * meets. run_estimate_bc then sends any zeroed-drops warning to standard error, and
 * run_bc_estimation_multi fits and writes. The fits run before the output format is checked, so
 * nothing is printed until every variant is fitted.
 */
#include "commands/estimate_bc.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "base/command_units.h"
#include "base/json_io.h"
#include "base/std_streams.h"
#include "base/text_format.h"
#include "base/unicode_text.h"
#include "base/unit_factors.h"
#include "commands/dispatch_messages.h"
#include "commands/report_text.h"
#include "engine/atmosphere.h"

namespace orvane::commands {
namespace {

// The fit's own default, 5 cm in both unit systems: not the 2 in that the
// trajectory commands assume in imperial units.
constexpr double kFitDefaultSightHeightM = 0.05;
// When temperature or pressure is absent, it falls back to the engine's standard atmosphere in
// both unit systems.
constexpr double kDefaultTemperatureC = engine::atmosphere::kStandardTemperatureC;
constexpr double kDefaultPressureHpa = engine::atmosphere::kStandardPressureHpa;

// One accepted --drag-model spelling and the models it selects, in the order they are fitted and
// printed.
struct DragModelChoice {
  std::string_view text;
  std::vector<engine::DragModel> models;
};

// Looked up by exact match on the trimmed, lower-cased text, so " G1,G7 " matches but "g1, g7"
// with an inner space does not; "both", "all", "g1g7" and "g1,g7" all select the same pair.
const DragModelChoice kDragModelChoices[] = {
    {"g1", {engine::DragModel::G1}},
    {"g7", {engine::DragModel::G7}},
    {"both", {engine::DragModel::G1, engine::DragModel::G7}},
    {"all", {engine::DragModel::G1, engine::DragModel::G7}},
    {"g1g7", {engine::DragModel::G1, engine::DragModel::G7}},
    {"g1,g7", {engine::DragModel::G1, engine::DragModel::G7}},
};

// Any model other than G7 is labelled G1.
std::string_view drag_model_name(engine::DragModel model) { return model == engine::DragModel::G7 ? "G7" : "G1"; }

// The pairs in SI units: distances from yards, values by `value_factor`
// under imperial units; metric pairs are SI already.
std::vector<engine::BcFitObservation> to_si(const std::vector<analysis::DataPair>& pairs, bool imperial,
                                             double value_factor) {
  // Imperial example: the drop pair (100 yd, 2.5 in) becomes 91.44 m and 2.5 × kMetresPerInch;
  // velocity pairs are scaled by kMetresPerFoot instead.
  std::vector<engine::BcFitObservation> converted;
  converted.reserve(pairs.size());
  for (const analysis::DataPair& pair : pairs) {
    converted.push_back(imperial ? engine::BcFitObservation{pair.distance * base::kMetresPerYard,
                                                             pair.value * value_factor}
                                 : engine::BcFitObservation{pair.distance, pair.value});
  }
  return converted;
}

// The drop pairs as typed: --data, else the two legacy pairs when all four
// values are there, else none.
base::Result<std::vector<analysis::DataPair>> typed_drop_pairs(const EstimateBC& args) {
  // A malformed --data text returns the parser's error, and the legacy flags are then not
  // consulted even if given.
  if (args.data) return analysis::parse_data_pairs(*args.data);
  // Only the complete set of four counts; any subset falls through to the empty result without an
  // error.
  if (args.distance1 && args.drop1 && args.distance2 && args.drop2) {
    return std::vector<analysis::DataPair>{{*args.distance1, *args.drop1}, {*args.distance2, *args.drop2}};
  }
  return std::vector<analysis::DataPair>{};
}

}  // namespace

// Drops that hold a point on the line and one well below it were most
// likely read off a zeroed dope card; without --zero-range the fit would
// treat them as drops below the bore.
std::string zeroed_drops_warning(const analysis::BcEstimationRequest& request) {
  // A given zero range means the drops are already line-of-sight referenced, so the check is
  // skipped.
  if (request.zero_range_m) return {};
  const std::vector<engine::BcFitObservation>& drops = request.drop_pairs;
  const bool imperial = request.imperial;
  bool near_line = false;
  bool clearly_dropped = false;
  const engine::BcFitObservation* smallest = nullptr;
  // The thresholds compare metre values in both unit systems, since the request's pairs are
  // already SI. Example: drops of 0.01 m at 91.44 m and 0.40 m at 274.32 m set both flags, the
  // first is the smallest, and an imperial run names 100 yd.
  for (const auto& pair : drops) {
    const double size = std::fabs(pair.value);
    near_line = near_line || size < kZeroedDropM;
    clearly_dropped = clearly_dropped || size > kClearlyDroppedM;
    // A drop that is not a number has no size to rank; it is passed over.
    if (!std::isnan(size) && (smallest == nullptr || size < std::fabs(smallest->value))) {
      // Strict less-than keeps the first of several equal smallest drops.
      smallest = &pair;
    }
  }
  // Both flags are needed. When near_line holds, some drop is a number below kZeroedDropM and was
  // ranked, so smallest is never null past this point.
  if (!near_line || !clearly_dropped) return {};
  const std::string distance =
      base::format_fixed(imperial ? smallest->distance_m / base::kMetresPerYard : smallest->distance_m, 0);
  return "Warning: your drop data looks zeroed near " + distance + ' ' + (imperial ? "yd" : "m") +
         " (a point has ~0 drop), but --zero-range was not given.\n"
         "         Dope-card drops are below line of sight; pass --zero-range " +
         distance +
         " for an accurate BC. Without it, drop is treated as bore-referenced (flat "
         "fire).\n";
}

namespace {

// Fixed-width columns: model 6, basis 20, BC 12 with three decimals, and RMS as a 6-wide
// two-decimal number plus its unit padded to 4, which fills the 10-wide header.
void write_table(std::ostream& out, const std::vector<analysis::BcEstimateVariant>& variants) {
  out << "BC Estimation\n"
      << "  " << base::pad_right("Model", 6) << ' ' << base::pad_right("Fit basis", 20) << ' '
      << base::pad_left("Estimated BC", 12) << "   " << base::pad_right("Fit RMS", 10) << " \n"
      << "  " << std::string(6, '-') << ' ' << std::string(20, '-') << ' ' << std::string(12, '-')
      << "   " << std::string(10, '-') << '\n';
  bool any_hit_limit = false;
  for (const analysis::BcEstimateVariant& v : variants) {
    const std::string basis = std::string(analysis::fit_basis_text(v.basis)) + " (" +
                              std::to_string(v.point_count) + " pts)";
    out << "  " << base::pad_right(drag_model_name(v.drag_model), 6) << ' ' << base::pad_right(basis, 20) << ' '
        << fixed_cell(v.bc, 12, 3) << "   " << fixed_cell(v.rms, 6, 2) << ' '
        << base::pad_right(v.rms_unit, 4) << (v.hit_limit ? " ⚠ UNRELIABLE (hit BC limit)" : "") << '\n';
    // Collected so the explanatory note is printed once after all rows, not once per row.
    any_hit_limit = any_hit_limit || v.hit_limit;
  }
  if (any_hit_limit) {
    out << "\n"
        << "  ⚠ One or more fits ran to the BC search limit — the data did not\n"
        << "    determine a real value. Add more (and longer-range) points, and\n"
        << "    check --zero-range / --temperature / --pressure match the data.\n";
  }
}

void write_csv(std::ostream& out, const std::vector<analysis::BcEstimateVariant>& variants) {
  // One row per variant. reliable is the inverse of hit_limit, and the BC carries four decimals
  // here against three in the table and JSON.
  out << "drag_model,fit_basis,estimated_bc,fit_rms,fit_rms_unit,n_points,reliable\n";
  for (const analysis::BcEstimateVariant& v : variants) {
    out << drag_model_name(v.drag_model) << ',' << analysis::fit_basis_text(v.basis) << ','
        << base::format_fixed(v.bc, 4) << ',' << base::format_fixed(v.rms, 3) << ',' << v.rms_unit << ','
        << v.point_count << ',' << (v.hit_limit ? "false" : "true") << '\n';
  }
}

// Three decimals, halves away from zero.
double rounded_to_thousandths(double value) { return std::round(value * 1000.0) / 1000.0; }

void write_json(std::ostream& out, const analysis::BcEstimationRequest& request,
                const std::vector<analysis::BcEstimateVariant>& variants) {
  nlohmann::json json;  // members in byte order
  // Request values are written in SI, whatever unit system the command line used.
  json["diameter"] = request.diameter_m;
  json["mass"] = request.mass_kg;
  json["velocity"] = request.muzzle_velocity_mps;
  nlohmann::json list = nlohmann::json::array();
  for (const analysis::BcEstimateVariant& v : variants) {
    nlohmann::json variant;
    variant["drag_model"] = std::string(drag_model_name(v.drag_model));
    // For example, 0.24567 becomes 0.246; the RMS below is rounded the same way.
    variant["estimated_bc"] = rounded_to_thousandths(v.bc);
    variant["fit_basis"] = std::string(analysis::fit_basis_text(v.basis));
    variant["fit_rms"] = rounded_to_thousandths(v.rms);
    variant["fit_rms_unit"] = std::string(v.rms_unit);
    // Stored as an unsigned 64-bit JSON integer.
    variant["n_points"] = static_cast<std::uint64_t>(v.point_count);
    variant["reliable"] = !v.hit_limit;
    list.push_back(std::move(variant));
  }
  json["variants"] = std::move(list);
  out << base::unfiltered(base::json_io::write_pretty(json)) << '\n';
}

}  // namespace

base::Result<std::vector<engine::DragModel>> parse_drag_model_list(std::string_view text) {
  // The error message quotes this trimmed, lower-cased text, not the text as typed.
  const std::string key = base::to_lower(base::trim_white_space(text));
  for (const DragModelChoice& choice : kDragModelChoices) {
    if (choice.text == key) return choice.models;
  }
  return base::Err("Unknown --drag-model '" + key + "'; use g1, g7, or both.");
}

void write_bc_estimation(std::ostream& out, const analysis::BcEstimationRequest& request,
                         const std::vector<analysis::BcEstimateVariant>& variants, base::OutputFormat output) {
  switch (output) {
    case base::OutputFormat::Table: write_table(out, variants); break;
    case base::OutputFormat::Csv: write_csv(out, variants); break;
    case base::OutputFormat::Json: write_json(out, request, variants); break;
    // PDF writes nothing here; run_bc_estimation_multi refuses it before calling this function.
    case base::OutputFormat::Pdf: break;
  }
}

CommandOutcome run_bc_estimation_multi(const analysis::BcEstimationRequest& request, base::OutputFormat output) {
  // Every requested model is fitted first; a failure returns the engine's error with nothing
  // printed.
  auto variants = analysis::estimate_bc_variants(request);
  if (!variants) return base::Err(engine_failure(variants.error()));
  // Checked only after a successful fit, so an engine error takes precedence over the PDF refusal.
  if (output == base::OutputFormat::Pdf) return refuse_pdf_output("BC estimation.");
  write_bc_estimation(base::standard_output(), request, *variants, output);
  return 0;
}

base::Result<analysis::BcEstimationRequest, ProgramError> bc_estimation_request(const EstimateBC& args,
                                                                                base::UnitSystem units) {
  const bool imperial = units == base::UnitSystem::Imperial;
  const base::CommandUnits u(units);
  analysis::BcEstimationRequest request;
  request.imperial = imperial;
  request.muzzle_velocity_mps = u.velocity_mps(args.velocity);
  request.mass_kg = u.mass_kg(args.mass);
  request.diameter_m = u.length_m(args.diameter);
  // Left unset when absent, which is what enables the zeroed-drops check.
  if (args.zero_range) request.zero_range_m = u.distance_m(*args.zero_range);
  // Millimetres divided by 1000, not CommandUnits' × 0.001: the two can
  // differ in the last bit.
  request.sight_height_m =
      args.sight_height ? (imperial ? *args.sight_height * base::kMetresPerInch : *args.sight_height / 1000.0)
                        : kFitDefaultSightHeightM;
  request.atmosphere.temperature =
      args.temperature ? u.temperature_c(*args.temperature) : kDefaultTemperatureC;
  request.atmosphere.pressure = args.pressure ? u.pressure_hpa(*args.pressure) : kDefaultPressureHpa;
  // Humidity is passed through unconverted, while altitude converts with the unit system.
  request.atmosphere.humidity = args.humidity;
  request.atmosphere.altitude = u.altitude_m(args.altitude);

  // Drop parsing errors are reported before velocity parsing is attempted.
  auto drops = typed_drop_pairs(args);
  if (!drops) return base::Err(ProgramError(drops.error()));
  std::vector<analysis::DataPair> velocities;
  if (args.velocity_data) {
    auto parsed = analysis::parse_data_pairs(*args.velocity_data);
    if (!parsed) return base::Err(ProgramError(parsed.error()));
    velocities = std::move(parsed).value();
  }
  // This runs before the drag model is parsed, so missing data is reported ahead of an unknown
  // --drag-model.
  if (drops->empty() && velocities.empty()) return base::Err(ProgramError(kNoDataMessage));
  // Under imperial units, drops are scaled from inches and velocities from feet.
  request.drop_pairs = to_si(*drops, imperial, base::kMetresPerInch);
  request.velocity_pairs = to_si(velocities, imperial, base::kMetresPerFoot);

  auto models = parse_drag_model_list(args.drag_model);
  if (!models) return base::Err(ProgramError(models.error()));
  request.drag_models = std::move(models).value();
  return request;
}

CommandOutcome run_estimate_bc(EstimateBC&& args, base::UnitSystem units) {
  auto request = bc_estimation_request(args, units);
  if (!request) return base::Err(std::move(request).error());
  // The warning goes to standard error and never stops the run; the fit proceeds with the request
  // unchanged.
  if (const std::string warning = zeroed_drops_warning(*request); !warning.empty()) {
    base::standard_error() << warning;
  }
  return run_bc_estimation_multi(*request, args.output);
}

}  // namespace orvane::commands
