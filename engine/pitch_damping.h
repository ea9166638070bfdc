// Pitch-damping coefficients by bullet type: four coefficients, at Mach 0.8
// and below, at Mach 1.0, at Mach 1.2 and at Mach 2.0 and above, between
// which the solve loop interpolates.
#pragma once

#include <string_view>

namespace orvane::engine::pitch_damping {

struct PitchDampingCoefficients {
  double subsonic = -8.0;    // Mach ≤ 0.8
  double transonic = -3.0;   // Mach 1.0
  double supersonic = 2.0;   // Mach 1.2
  double hypersonic = -5.0;  // Mach ≥ 2.0

  // The coefficients of a bullet type, compared case-insensitively with
  // "match_boat_tail", "match_flat_base", "hunting", "vld" and "fmj"; any
  // other text (also "default") gives the default row.
  static PitchDampingCoefficients from_bullet_type(std::string_view bullet_type);

  // The coefficient at a Mach number, interpolated linearly between the four.
  double at_mach(double mach) const;

  friend bool operator==(const PitchDampingCoefficients&, const PitchDampingCoefficients&) = default;
};

}  // namespace orvane::engine::pitch_damping

namespace orvane::engine {
using pitch_damping::PitchDampingCoefficients;
}  // namespace orvane::engine
