/*
 * Holds, for each command-line enumeration, the constant table of its word forms, and gives those
 * tables out through enum_values specializations. value_name indexes a table by the variant's
 * discriminant, and parse_enum casts the index from match_enum_value back to the variant. Each
 * table must therefore list its entries in exactly the enumeration's declaration order. The arrays
 * have static storage, so the spans handed out stay valid for the whole run.
 */
#include "base/value_enums.h"

namespace orvane::base {
namespace {

// Shared empty alias list for variants that accept only their value name.
constexpr std::span<const std::string_view> kNoAliases{};

// Index 0 is Metric and 1 is Imperial, matching UnitSystem.
constexpr std::array<EnumValueDecl, 2> kUnitSystem{{
    {"metric", "Metric units (velocity in m/s, mass in grams, distance in meters, diameter in mm, Celsius)", kNoAliases},
    {"imperial", "Imperial units (velocity in fps, mass in grains, distance in yards, diameter in inches, Fahrenheit)",
     kNoAliases},
}};

constexpr std::array<EnumValueDecl, 3> kDropUnit{{
    {"mil", "Milliradians (angular)", kNoAliases},
    {"moa", "Minutes of angle (angular, true 1/60°)", kNoAliases},
    {"in", "Inches below line of sight (linear drop at the target)", kNoAliases},
}};

// The help texts give the linear size at 100 yards as a reminder. No conversion reads them.
constexpr std::array<EnumValueDecl, 2> kAdjustmentUnit{{
    {"mil", "Milliradians (1 MIL = 3.6 inches at 100 yards)", kNoAliases},
    {"moa", "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)", kNoAliases},
}};

constexpr std::array<EnumValueDecl, 2> kPlotStyle{{
    {"braille", "Unicode braille-dot canvas (2x4 dots per character cell). The default terminal chart renderer",
     kNoAliases},
    {"ascii", "ASCII '*'-per-cell canvas, for terminals/fonts without braille glyph coverage", kNoAliases},
}};

// All three map to PowerLaw, so parse_enum<WindShearModelArg>("exponential") returns PowerLaw, and
// help never lists them.
constexpr std::array<std::string_view, 3> kPowerLawAliases{"power-law", "powerlaw", "exponential"};
constexpr std::array<std::string_view, 2> kEkmanAliases{"ekman-spiral", "ekman"};
constexpr std::array<std::string_view, 2> kCustomLayersAliases{"custom-layers", "custom"};
// An empty help marks a value shown without help text.
constexpr std::array<EnumValueDecl, 5> kWindShearModel{{
    {"none", "", kNoAliases},
    {"logarithmic", "", kNoAliases},
    {"power_law", "", kPowerLawAliases},
    {"ekman_spiral", "", kEkmanAliases},
    {"custom_layers", "", kCustomLayersAliases},
}};

constexpr std::array<EnumValueDecl, 4> kOutputFormat{{
    {"json", "", kNoAliases},
    {"csv", "", kNoAliases},
    {"table", "", kNoAliases},
    {"pdf", "", kNoAliases},
}};

constexpr std::array<EnumValueDecl, 3> kMonteCarloOutput{{
    {"summary", "", kNoAliases},
    {"full", "", kNoAliases},
    {"statistics", "", kNoAliases},
}};

constexpr std::array<EnumValueDecl, 2> kDragModel{{
    {"g1", "", kNoAliases},
    {"g7", "", kNoAliases},
}};

constexpr std::array<EnumValueDecl, 5> kCompletionShell{{
    {"bash", "", kNoAliases},
    {"elvish", "", kNoAliases},
    {"fish", "", kNoAliases},
    {"powershell", "", kNoAliases},
    {"zsh", "", kNoAliases},
}};

}  // namespace

// Each specialization returns a span over its table, and its size must equal the variant count.
template <> std::span<const EnumValueDecl> enum_values<UnitSystem>() { return kUnitSystem; }
template <> std::span<const EnumValueDecl> enum_values<DropUnit>() { return kDropUnit; }
template <> std::span<const EnumValueDecl> enum_values<AdjustmentUnit>() { return kAdjustmentUnit; }
template <> std::span<const EnumValueDecl> enum_values<PlotStyle>() { return kPlotStyle; }
template <> std::span<const EnumValueDecl> enum_values<WindShearModelArg>() { return kWindShearModel; }
template <> std::span<const EnumValueDecl> enum_values<OutputFormat>() { return kOutputFormat; }
template <> std::span<const EnumValueDecl> enum_values<MonteCarloOutput>() { return kMonteCarloOutput; }
template <> std::span<const EnumValueDecl> enum_values<DragModelArg>() { return kDragModel; }
template <> std::span<const EnumValueDecl> enum_values<CompletionShell>() { return kCompletionShell; }

// A linear scan, fine for tables of a few entries. Within a variant the name is tried before its
// aliases, and an earlier variant beats a later one. "custom" returns index 4.
std::optional<std::size_t> match_enum_value(std::span<const EnumValueDecl> values, std::string_view text) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (values[i].name == text) return i;
    for (std::string_view alias : values[i].hidden_aliases) {
      if (alias == text) return i;
    }
  }
  return std::nullopt;
}

}  // namespace orvane::base
