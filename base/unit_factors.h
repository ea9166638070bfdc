// Every factor between the units the program reads and prints and the SI
// units the engine computes in, named once. Most are exact by definition
// (the international yard and pound, the mile per hour, π/180). A few are
// rounded, and the program's results depend on that rounding, so they are
// kept exactly as written: 33.8639 hPa per inHg, 3.28084 ft per metre,
// 39.3701 inches per metre, 15.4324 grains per gram, 0.737562 ft·lbf per
// joule and its inverse 1.35582, 2.23694 mph per m/s. A rounded factor and
// the exact one it stands for are different numbers, so each path keeps the
// one its outputs are defined with.
// Factors that belong to one model only are named where that model lives,
// with the model in the name: the truing drop model's grain
// (truing::kDropModelKgPerGrain), the MOA per radian of the tables
// (kTableMoaPerRadian, base/command_units.h), of the aerodynamic-jump model
// (engine::aerodynamic_jump::kAerodynamicJumpMoaPerRadian) and of the truing fit
// (truing::kFitMoaPerRadian).
#pragma once

namespace orvane::base {

// Exact.
inline constexpr double kMetresPerFoot = 0.3048;  // also ft/s to m/s
inline constexpr double kMetresPerInch = 0.0254;
inline constexpr double kMillimetresPerInch = 25.4;
inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kMetresPerSecondPerMph = 0.44704;
inline constexpr double kKgPerGrain = 6.479891e-5;
inline constexpr double kGrainsPerKilogram = 1.0 / kKgPerGrain;  // 15432.358352941432
inline constexpr double kGramsPerGrain = 0.06479891;
inline constexpr double kKilogramsPerGram = 0.001;
inline constexpr double kGramsPerKilogram = 1000.0;
inline constexpr double kMetresPerMillimetre = 0.001;
inline constexpr double kMillimetresPerMetre = 1000.0;
inline constexpr double kMetresPerCentimetre = 0.01;
inline constexpr double kRadiansPerDegree = 0.017453292519943295;  // π/180
inline constexpr double kDegreesPerRadian = 57.29577951308232;     // 180/π
inline constexpr double kMilPerRadian = 1000.0;                    // milliradians
inline constexpr double kCelsiusDegreesPerFahrenheitDegree = 0.5555555555555556;  // 5/9

// Rounded.
inline constexpr double kHpaPerInHg = 33.8639;
inline constexpr double kFeetPerMetre = 3.28084;
inline constexpr double kInchesPerMetre = 39.3701;
inline constexpr double kGrainsPerGram = 15.4324;
inline constexpr double kFootPoundsPerJoule = 0.737562;
inline constexpr double kJoulesPerFootPound = 1.35582;
inline constexpr double kMphPerMetrePerSecond = 2.23694;

// The temperature scales differ by an offset as well as a factor; these two
// formulas, in this order of operations, are the only conversions.
inline constexpr double fahrenheit_to_celsius(double fahrenheit) {
  return (fahrenheit - 32.0) * 5.0 / 9.0;
}
inline constexpr double celsius_to_fahrenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }

}  // namespace orvane::base
