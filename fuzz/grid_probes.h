// Query points for the lookups of a loaded correction grid: for every axis
// NaN, ±infinity, its ends and the middle of its first segment, once for all
// four axes together and once for each axis alone with the others in their
// first segment.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <vector>

template <class Probe>
void for_each_grid_probe(const std::array<const std::vector<float>*, 4>& axes, Probe probe) {
  constexpr std::size_t kSpecials = 6;
  const auto special = [&](std::size_t axis, std::size_t k) -> double {
    const std::vector<float>& values = *axes[axis];
    switch (k) {
      case 0: return std::numeric_limits<double>::quiet_NaN();
      case 1: return std::numeric_limits<double>::infinity();
      case 2: return -std::numeric_limits<double>::infinity();
      case 3: return values.front();
      case 4: return values.back();
      default: return values.size() > 1 ? (double{values[0]} + double{values[1]}) / 2 : values[0];
    }
  };
  for (std::size_t k = 0; k < kSpecials; ++k) {
    probe(std::array<double, 4>{special(0, k), special(1, k), special(2, k), special(3, k)});
  }
  for (std::size_t axis = 0; axis < 4; ++axis) {
    for (std::size_t k = 0; k < kSpecials; ++k) {
      std::array<double, 4> query{special(0, 5), special(1, 5), special(2, 5), special(3, 5)};
      query[axis] = special(axis, k);
      probe(query);
    }
  }
}
