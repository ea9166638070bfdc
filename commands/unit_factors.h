// The factors by which the commands turn the command line's imperial units
// into SI, and radians into degrees. A report whose own figures differ (3.28084 ft per m in a label,
// 3438 MOA per radian in a table) names its own next to where it uses it.
#pragma once

#include "engine/cli_api.h"

namespace orvane::cli {

using cli_api::kKgPerGrain;     // grains
using cli_api::kMetresPerInch;  // inches
inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMetresPerFoot = 0.3048;  // feet, and ft/s to m/s
inline constexpr double kHpaPerInHg = 33.8639;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace orvane::cli
