// Display units of the trajectory reports: imperial shows yards, ft/s,
// ft-lb and inches for sample drops; metric shows metres, m/s, J and metres.
#pragma once

#include <string_view>

#include "base/value_enums.h"

namespace orvane::cli {

struct TrajectoryDisplayUnits {
  bool imperial = true;

  double distance(double metres) const { return imperial ? metres / 0.9144 : metres; }
  double velocity(double mps) const { return imperial ? mps / 0.3048 : mps; }
  double energy(double joules) const { return imperial ? joules * 0.737562 : joules; }
  double drop(double metres) const { return imperial ? metres * 39.3701 : metres; }

  std::string_view distance_label() const { return imperial ? "yd" : "m"; }
  std::string_view velocity_label() const { return imperial ? "fps" : "m/s"; }
  std::string_view energy_label() const { return imperial ? "ft-lb" : "J"; }
  std::string_view drop_label() const { return imperial ? "in" : "m"; }
};

inline TrajectoryDisplayUnits display_units_for(UnitSystem units) {
  return TrajectoryDisplayUnits{units == UnitSystem::Imperial};
}

}  // namespace orvane::cli
