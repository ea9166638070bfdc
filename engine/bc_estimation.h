// Velocity-dependent BC bands estimated from a bullet's name and build.
//
// A published BC is usually measured at high velocity; the effective BC
// falls as the bullet slows. Without measured bands the estimator sorts the
// bullet into a category by keywords in its name (else by the ratio of BC to
// sectional density), takes that category's fixed velocity bands and BC
// multipliers, softens the fall-off for G7 coefficients and scales it by the
// sectional density. Bands run from the top (5000 ft/s) down to 0 without
// gaps; velocities in ft/s. Never fails, keeps no state.
#pragma once

#include <string_view>
#include <vector>

#include "engine/cli_api.h"

namespace orvane::engine::bc_estimation {

struct BCSegmentEstimator {
  static std::vector<BcSegment> estimate_bc_segments(std::string_view bullet_name, double bc,
                                                     double caliber_in, double weight_gr,
                                                     std::string_view drag_model);
};

}  // namespace orvane::engine::bc_estimation
