#include "engine/aerodynamic_jump.h"

#include <cmath>

#include "engine/cli_api.h"
#include "engine/spin_drift.h"

namespace orvane::engine::aerodynamic_jump {
namespace {

constexpr double kMphPerMps = 2.2369362920544;

}  // namespace

std::optional<AerodynamicJump> aerodynamic_jump_components(const engine::TrajectorySolver& solver) {
  const engine::BallisticInputs& in = solver.inputs;
  const double d = in.bullet_diameter;
  const double length = in.bullet_length;
  if (!in.enable_aerodynamic_jump || !std::isfinite(in.twist_rate) || in.twist_rate == 0.0 ||
      !(std::isfinite(d) && d > 0.0) || !(std::isfinite(length) && length > 0.0) ||
      !std::isfinite(in.muzzle_velocity))
    return std::nullopt;

  const auto [temperature_c, pressure_hpa] = solver.station_temperature_pressure();
  // The record's own length is positive here, so this is the stability
  // factor of that length (0 when Miller's rule has no denominator).
  const double sg = spin_drift::effective_sg_from_inputs(in, temperature_c, pressure_hpa);
  if (!(std::isfinite(sg) && sg > 0.0)) return std::nullopt;
  const double l = length / d;

  // Crosswind at the muzzle, positive from the right.
  const double crosswind_mps = solver.wind_sock
                                   ? -solver.wind_sock->vector_for_range_stateless(0.0).z
                                   : solver.wind.speed * std::sin(solver.wind.direction);
  double vertical_moa = crosswind_mps * kMphPerMps * (0.01 * sg - 0.0024 * l + 0.032);
  if (!in.twist_right) vertical_moa = -vertical_moa;
  if (!std::isfinite(vertical_moa)) return std::nullopt;

  AerodynamicJump jump;
  jump.vertical_jump_moa = vertical_moa;
  jump.jump_angle_rad = std::fabs(vertical_moa) / kAerodynamicJumpMoaPerRadian;
  jump.stabilization_factor = std::fmin(sg / 1.5, 1.0);
  return jump;
}

}  // namespace orvane::engine::aerodynamic_jump
