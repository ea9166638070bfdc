// The factors by which the commands turn the command line's imperial units
// into SI, and radians into degrees. A report whose own figures differ (3.28084 ft per m in a label,
// 3438 MOA per radian in a table) names its own next to where it uses it.
#pragma once

#include "profiles/command_units.h"

namespace orvane::cli {

// Grains, inches, yards, feet and inHg: profiles/command_units.h.
inline constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace orvane::cli
