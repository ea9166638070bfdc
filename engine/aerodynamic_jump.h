// Aerodynamic jump: the vertical deflection of the launch direction that a
// crosswind at the muzzle causes on a spinning projectile.
#pragma once

#include <optional>

namespace orvane::engine {
class TrajectorySolver;
}

namespace orvane::engine::aerodynamic_jump {

// The jump model's own MOA: the tables print with 3438 per radian.
inline constexpr double kAerodynamicJumpMoaPerRadian = 3437.7467707849;

struct AerodynamicJump {
  double vertical_jump_moa = 0.0;
  double horizontal_jump_moa = 0.0;  // always 0
  double jump_angle_rad = 0.0;
  double magnus_component_moa = 0.0;  // always 0
  double yaw_component_moa = 0.0;     // always 0
  double stabilization_factor = 0.0;  // stability factor / 1.5, at most 1

  friend bool operator==(const AerodynamicJump&, const AerodynamicJump&) = default;
};

// The jump of a solver's shot; nothing when the jump is switched off or the
// projectile cannot be described.
std::optional<AerodynamicJump> aerodynamic_jump_components(const engine::TrajectorySolver& solver);

}  // namespace orvane::engine::aerodynamic_jump

namespace orvane::engine {
using aerodynamic_jump::AerodynamicJump;
}  // namespace orvane::engine
