/*
 * Pins down, for each value enum, its external names and their order, its one-byte size and
 * discriminants, exact-match parsing with aliases, and which values carry help text. Names and
 * discriminants both follow declaration order, so reordering enumerators changes both and these
 * tests catch it.
 */
#include "base/value_enums.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvane::base {
namespace {

// Collects each entry's name in the order enum_values<E>() lists them, so the result can be
// compared with a literal vector.
template <class E>
std::vector<std::string> names_of() {
  std::vector<std::string> names;
  for (const auto& value : enum_values<E>()) names.emplace_back(value.name);
  return names;
}

TEST(ValueEnums, ValueNamesInDeclarationOrder) {
  using V = std::vector<std::string>;
  EXPECT_EQ(names_of<UnitSystem>(), (V{"metric", "imperial"}));
  EXPECT_EQ(names_of<DropUnit>(), (V{"mil", "moa", "in"}));
  EXPECT_EQ(names_of<AdjustmentUnit>(), (V{"mil", "moa"}));
  EXPECT_EQ(names_of<PlotStyle>(), (V{"braille", "ascii"}));
  EXPECT_EQ(names_of<WindShearModelArg>(), (V{"none", "logarithmic", "power_law", "ekman_spiral", "custom_layers"}));
  EXPECT_EQ(names_of<OutputFormat>(), (V{"json", "csv", "table", "pdf"}));
  EXPECT_EQ(names_of<MonteCarloOutput>(), (V{"summary", "full", "statistics"}));
  EXPECT_EQ(names_of<DragModelArg>(), (V{"g1", "g7"}));
  EXPECT_EQ(names_of<CompletionShell>(), (V{"bash", "elvish", "fish", "powershell", "zsh"}));
}

// Each enum checked here fits in one byte, and each discriminant equals its position among the
// values. For example, CustomLayers, the fifth of five, is 4.
TEST(ValueEnums, OneByteWithDeclarationOrderDiscriminants) {
  static_assert(sizeof(WindShearModelArg) == 1 && sizeof(CompletionShell) == 1 && sizeof(UnitSystem) == 1);
  EXPECT_EQ(static_cast<int>(WindShearModelArg::CustomLayers), 4);
  EXPECT_EQ(static_cast<int>(DropUnit::Inches), 2);
  EXPECT_EQ(static_cast<int>(OutputFormat::Pdf), 3);
  EXPECT_EQ(value_name(WindShearModelArg::PowerLaw), "power_law");
  EXPECT_EQ(value_name(CompletionShell::PowerShell), "powershell");
}

// parse_enum matches case and surrounding spaces exactly and returns nullopt for anything else.
// PowerLaw also answers to three aliases that never appear among the value names. Near-misses such
// as "inches" and "pwsh" are still refused.
TEST(ValueEnums, MatchingIsExactAndAcceptsHiddenAliases) {
  EXPECT_EQ(parse_enum<WindShearModelArg>("exponential"), WindShearModelArg::PowerLaw);
  EXPECT_EQ(parse_enum<WindShearModelArg>("powerlaw"), WindShearModelArg::PowerLaw);
  EXPECT_EQ(parse_enum<WindShearModelArg>("power-law"), WindShearModelArg::PowerLaw);
  EXPECT_EQ(parse_enum<WindShearModelArg>("ekman"), WindShearModelArg::EkmanSpiral);
  EXPECT_EQ(parse_enum<WindShearModelArg>("custom"), WindShearModelArg::CustomLayers);
  EXPECT_EQ(parse_enum<WindShearModelArg>("linear"), std::nullopt);
  EXPECT_EQ(parse_enum<DropUnit>("in"), DropUnit::Inches);
  EXPECT_EQ(parse_enum<DropUnit>("inches"), std::nullopt);
  EXPECT_EQ(parse_enum<DragModelArg>("G7"), std::nullopt);
  EXPECT_EQ(parse_enum<OutputFormat>("JSON"), std::nullopt);
  EXPECT_EQ(parse_enum<OutputFormat>("json "), std::nullopt);
  EXPECT_EQ(parse_enum<UnitSystem>("Metric"), std::nullopt);
  EXPECT_EQ(parse_enum<CompletionShell>("pwsh"), std::nullopt);
  EXPECT_EQ(parse_enum<CompletionShell>("powershell"), CompletionShell::PowerShell);
}

// help is empty unless one is declared. Index 1 is the second value in declaration order, which is
// moa for both unit enums.
TEST(ValueEnums, HelpTextsOnlyWhereDeclared) {
  EXPECT_EQ(enum_values<DropUnit>()[1].help, "Minutes of angle (angular, true 1/60°)");
  EXPECT_EQ(enum_values<AdjustmentUnit>()[1].help, "Minutes of Angle (1 MOA = 1.047 inches at 100 yards)");
  EXPECT_TRUE(enum_values<WindShearModelArg>()[2].help.empty());
  EXPECT_TRUE(enum_values<OutputFormat>()[0].help.empty());
}

}  // namespace
}  // namespace orvane::base
