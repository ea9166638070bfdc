// The closed word sets of the command line: unit system, drop unit,
// adjustment unit, chart style, wind-shear profile, output formats, drag model
// and completion shell.
//
// Each enumeration is one byte; its discriminants follow the declaration
// order, starting at 0. Every variant has a value name (the word typed on the
// command line, shown in help and offered by completion), an optional help
// text and optional hidden aliases (accepted, never listed). Matching is exact
// and case-sensitive: variants are tried in order, each by its value name and
// then its aliases, and the first equal one wins.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace orvane::base {

enum class UnitSystem : std::uint8_t { Metric, Imperial };
enum class DropUnit : std::uint8_t { Mil, Moa, Inches };
enum class AdjustmentUnit : std::uint8_t { Mil, Moa };
enum class PlotStyle : std::uint8_t { Braille, Ascii };
enum class WindShearModelArg : std::uint8_t { None, Logarithmic, PowerLaw, EkmanSpiral, CustomLayers };
enum class OutputFormat : std::uint8_t { Json, Csv, Table, Pdf };
enum class MonteCarloOutput : std::uint8_t { Summary, Full, Statistics };
enum class DragModelArg : std::uint8_t { G1, G7 };
enum class CompletionShell : std::uint8_t { Bash, Elvish, Fish, PowerShell, Zsh };

// One variant's declaration. `help` is empty when the value has no help text.
struct EnumValueDecl {
  std::string_view name;
  std::string_view help;
  std::span<const std::string_view> hidden_aliases;
};

// The declarations of an enumeration, one per variant in discriminant order.
template <class E>
std::span<const EnumValueDecl> enum_values();

template <> std::span<const EnumValueDecl> enum_values<UnitSystem>();
template <> std::span<const EnumValueDecl> enum_values<DropUnit>();
template <> std::span<const EnumValueDecl> enum_values<AdjustmentUnit>();
template <> std::span<const EnumValueDecl> enum_values<PlotStyle>();
template <> std::span<const EnumValueDecl> enum_values<WindShearModelArg>();
template <> std::span<const EnumValueDecl> enum_values<OutputFormat>();
template <> std::span<const EnumValueDecl> enum_values<MonteCarloOutput>();
template <> std::span<const EnumValueDecl> enum_values<DragModelArg>();
template <> std::span<const EnumValueDecl> enum_values<CompletionShell>();

// The index of the first variant whose value name or hidden alias equals
// `text` exactly, or nothing.
std::optional<std::size_t> match_enum_value(std::span<const EnumValueDecl> values, std::string_view text);

// The value name of a variant ("power_law" for WindShearModelArg::PowerLaw).
template <class E>
std::string_view value_name(E variant) {
  return enum_values<E>()[static_cast<std::size_t>(variant)].name;
}

// The variant a typed word selects, or nothing.
template <class E>
std::optional<E> parse_enum(std::string_view text) {
  auto index = match_enum_value(enum_values<E>(), text);
  if (!index) return std::nullopt;
  return static_cast<E>(*index);
}

}  // namespace orvane::base
