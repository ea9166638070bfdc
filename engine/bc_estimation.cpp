/*
 * Turns a published BC into velocity bands with reduced BCs. categorise picks a BulletCategory
 * from the name, or from the build when the name gives no hint. shape_of maps that category to
 * fixed band edges and multipliers. estimate_bc_segments scales each band's drop from the
 * published BC for G7 and for sectional density, then emits one segment per band, top band first.
 */
#include "engine/bc_estimation.h"

#include <cmath>
#include <initializer_list>
#include <span>
#include <string>

namespace orvane::engine::bc_estimation {
namespace {

// Each category selects one band shape; Unknown gets the flat-base shape with fall-off 0.15.
enum class BulletCategory {
  VeryLowDrag,
  Hybrid,
  MatchBoatTail,
  HuntingBoatTail,
  MatchFlatBase,
  HuntingFlatBase,
  FullMetalJacket,
  RoundNose,
  Unknown,
};

// Band i spans edges_fps[i + 1] up to edges_fps[i], so edges_fps holds one more entry than
// multipliers.
struct BandShape {
  std::vector<double> edges_fps;    // from 5000 down to 0
  std::vector<double> multipliers;  // one per band, top band first
};

// Flat-base style categories: bands 5000-2800-1800-0 with a fall-off d.
BandShape flat_shape(double falloff) {
  // A fall-off of 0.1 gives multipliers 1.0, 0.97 and 0.9 for the bands above 2800, from 2800 to
  // 1800, and below 1800 ft/s.
  return {{5000, 2800, 1800, 0}, {1.0, 1.0 - 0.3 * falloff, 1.0 - falloff}};
}

BandShape shape_of(BulletCategory category) {
  switch (category) {
    case BulletCategory::VeryLowDrag:
    case BulletCategory::Hybrid:
      return {{5000, 2800, 2200, 1600, 0}, {1.0, 0.99, 0.97, 0.95}};
    case BulletCategory::MatchBoatTail:
      return {{5000, 2800, 2400, 2000, 1600, 0}, {1.0, 0.985, 0.965, 0.945, 0.925}};
    case BulletCategory::HuntingBoatTail:
      return {{5000, 2600, 2200, 1800, 0}, {1.0, 0.96, 0.9, 0.85}};
    case BulletCategory::MatchFlatBase: return flat_shape(0.1);
    case BulletCategory::HuntingFlatBase: return flat_shape(0.2);
    case BulletCategory::FullMetalJacket: return flat_shape(0.12);
    case BulletCategory::RoundNose: return flat_shape(0.35);
    case BulletCategory::Unknown: break;
  }
  return flat_shape(0.15);
}

// This is a plain substring search, not a whole-word match, so a short keyword also matches inside
// a longer word.
bool contains_any(const std::string& text, std::initializer_list<std::string_view> words) {
  for (std::string_view word : words) {
    if (text.find(word) != std::string::npos) return true;
  }
  return false;
}

bool is_g7(std::string_view drag_model) {
  return drag_model.size() == 2 && (drag_model[0] == 'g' || drag_model[0] == 'G') &&
         drag_model[1] == '7';
}

// Keyword groups are tried in the order written, and the first group found in the lower-cased name
// decides the category. Only a name that matches no group falls back to the BC-to-density ratio.
BulletCategory categorise(std::string_view bullet_name, double bc, double sectional_density,
                          bool g7) {
  std::string name(bullet_name);
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // A G7 BC is doubled before dividing, so both drag models share the same thresholds. Example: a
  // G1 BC of 0.5 with density 0.2635 gives a ratio of 1.90, which is above 1.8, so an unmatched
  // name becomes VeryLowDrag.
  const double ratio =
      sectional_density > 0.0 ? (g7 ? bc * 2.0 : bc) / sectional_density : 0.0;
  if (contains_any(name, {"vld", "berger", "hybrid", "elite"})) {
    return contains_any(name, {"hybrid"}) ? BulletCategory::Hybrid : BulletCategory::VeryLowDrag;
  }
  if (contains_any(name, {"smk", "matchking", "match", "bthp", "competition", "target", "a-max",
                          "eld-m", "scenar", "x-ring"})) {
    if (contains_any(name, {"bt", "boat"})) return BulletCategory::MatchBoatTail;
    // A density of zero or NaN takes the flat-base shape rather than comparing a ratio of 0.
    if (!(sectional_density > 0.0)) return BulletCategory::MatchFlatBase;
    return ratio > 1.6 ? BulletCategory::MatchBoatTail : BulletCategory::MatchFlatBase;
  }
  if (contains_any(name, {"gameking", "hunting", "sst", "eld-x", "partition", "accubond",
                          "core-lokt", "ballistic tip", "v-max", "hornady sp", "interlock",
                          "tsx"})) {
    return contains_any(name, {"bt", "boat", "sst", "accubond"}) ? BulletCategory::HuntingBoatTail
                                                                  : BulletCategory::HuntingFlatBase;
  }
  if (contains_any(name, {"fmj", "ball", "m80", "m855", "tracer"})) {
    return BulletCategory::FullMetalJacket;
  }
  if (contains_any(name, {"rn", "round nose", "rnsp"})) return BulletCategory::RoundNose;
  if (!(sectional_density > 0.0)) return BulletCategory::Unknown;
  if (ratio > 1.8) return BulletCategory::VeryLowDrag;
  if (ratio > 1.5) return BulletCategory::MatchBoatTail;
  if (ratio < 1.2) return BulletCategory::HuntingFlatBase;
  return BulletCategory::Unknown;
}

}  // namespace

std::vector<BcSegment> BCSegmentEstimator::estimate_bc_segments(std::string_view bullet_name,
                                                                double bc, double caliber_in,
                                                                double weight_gr,
                                                                std::string_view drag_model) {
  // Grains divided by 7000 give pounds, which are then divided by the diameter squared. Example:
  // 175 gr at 0.308 in gives 175 / (7000 × 0.094864) ≈ 0.2635.
  const double sectional_density =
      caliber_in > 0.0 ? weight_gr / (7000.0 * caliber_in * caliber_in) : 0.0;
  const bool g7 = is_g7(drag_model);
  const BandShape shape = shape_of(categorise(bullet_name, bc, sectional_density, g7));
  // The factor is clamped to [0.7, 1.3]. A density of 0.25 gives exactly 1.0 and leaves the bands
  // unchanged; a density of 0.2635 gives about 1.054.
  const double density_factor = std::fmin(std::fmax(4.0 * sectional_density, 0.7), 1.3);

  std::vector<BcSegment> segments;
  segments.reserve(shape.multipliers.size());
  for (std::size_t i = 0; i < shape.multipliers.size(); ++i) {
    double band_bc = bc * shape.multipliers[i];
    // For G7, only 80% of the drop is kept. Example: BC 0.25 with multiplier 0.9 falls to 0.23
    // instead of 0.225.
    if (g7) band_bc = bc - (bc - band_bc) * 0.8;
    // Dividing the drop by the factor shrinks it for dense bullets and widens it for light ones.
    // Example: BC 0.5, multiplier 0.97 and factor 1.054 give 0.5 − 0.015 / 1.054 ≈ 0.4858.
    if (density_factor != 1.0) band_bc = bc - (bc - band_bc) / density_factor;
    // The lower edge comes first, then the upper edge, then the band's BC.
    segments.push_back(BcSegment{shape.edges_fps[i + 1], shape.edges_fps[i], band_bc});
  }
  return segments;
}

}  // namespace orvane::engine::bc_estimation
