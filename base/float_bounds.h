// The larger and the smaller of two doubles with the C library's fmax/fmin
// rules, inlined: a NaN operand gives way to the other (two NaNs give the
// first), and of two equal operands (+0 and −0 included) the second is
// returned, as the x86-64 maxsd/minsd instructions that the library uses do.
// The force model calls these several times per stage, where a call into the
// library costs more than the comparison itself.
#pragma once

namespace orvane::base {

inline double larger_of(double x, double y) {
  return (x > y || y != y) ? x : y;
}

inline double smaller_of(double x, double y) {
  return (x < y || y != y) ? x : y;
}

}  // namespace orvane::base
