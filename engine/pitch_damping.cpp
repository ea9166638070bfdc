/*
 * Looks up pitch-damping coefficients by bullet-type name in a fixed table, and interpolates one
 * coefficient piecewise-linearly in Mach.
 */
#include "engine/pitch_damping.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvane::engine::pitch_damping {
namespace {

struct NamedCoefficients {
  std::string_view bullet_type;
  PitchDampingCoefficients coefficients;
};

constexpr NamedCoefficients kByBulletType[] = {
    {"match_boat_tail", {-9.0, -4.0, 1.0, -6.0}},
    {"match_flat_base", {-7.0, -2.0, 3.0, -4.0}},
    {"hunting", {-6.0, -1.0, 4.0, -3.0}},
    {"vld", {-10.0, -5.0, -1.0, -7.0}},
    {"fmj", {-7.0, -2.0, 2.0, -5.0}},
};

}  // namespace

PitchDampingCoefficients PitchDampingCoefficients::from_bullet_type(std::string_view bullet_type) {
  // Only ASCII A–Z are lowered, so otherwise the match must be exact: "VLD" finds "vld", but "
  // vld" does not.
  std::string lower(bullet_type);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const NamedCoefficients& entry : kByBulletType)
    if (entry.bullet_type == lower) return entry.coefficients;
  // Unknown names fall back to the member defaults.
  return PitchDampingCoefficients{};
}

double PitchDampingCoefficients::at_mach(double mach) const {
  // Example for the default row at Mach 0.9: −8 + (−3 − (−8)) × 0.1 / 0.2 = −5.5. Above Mach 2.0,
  // fmin holds the value at hypersonic.
  if (mach < 0.8) return subsonic;
  if (mach < 1.0) return subsonic + (transonic - subsonic) * (mach - 0.8) / 0.2;
  if (mach < 1.2) return transonic + (supersonic - transonic) * (mach - 1.0) / 0.2;
  return supersonic + (hypersonic - supersonic) * std::fmin((mach - 1.2) / 0.8, 1.0);
}

}  // namespace orvane::engine::pitch_damping
