// Near-name suggestions for mistyped options, sub-commands and values.
#include <algorithm>
#include <vector>

#include "args/internal.h"

namespace orvane::args::detail {
namespace {

// Suggests the candidate most like a mistyped word: `closest` scores each candidate with a Jaro
// similarity that ignores ASCII letter case (`fold` lowers only 'A'..'Z') and keeps the best score
// above 0.7.
char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Jaro similarity of two byte strings, ignoring ASCII letter case: 0 (nothing
// alike) to 1 (equal). Case is ignored so that "JSON" points to "json".
double jaro(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // Half the longer length less one, floored at zero: lengths 4 and 6 give a window of 2, lengths
  // 1 and 1 give 0.
  const std::size_t window = std::max<std::size_t>(std::max(a.size(), b.size()) / 2, 1) - 1;
  std::vector<bool> a_matched(a.size(), false);
  std::vector<bool> b_matched(b.size(), false);
  std::size_t matches = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const std::size_t lo = i > window ? i - window : 0;
    const std::size_t hi = std::min(b.size(), i + window + 1);
    for (std::size_t j = lo; j < hi; ++j) {
      // Each byte of `b` is matched at most once, to the first free equal byte in the window.
      if (!b_matched[j] && fold(a[i]) == fold(b[j])) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  std::size_t transpositions = 0;
  std::size_t k = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a_matched[i]) continue;
    while (!b_matched[k]) ++k;
    if (fold(a[i]) != fold(b[k])) ++transpositions;
    ++k;
  }
  const double m = static_cast<double>(matches);
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) +
          (m - static_cast<double>(transpositions) / 2.0) / m) /
         3.0;
}

}  // namespace

std::optional<std::string> closest(std::string_view typed, const std::vector<std::string>& candidates) {
  constexpr double kThreshold = 0.7;
  std::optional<std::string> best;
  // Starting at the threshold means a score must exceed 0.7, and a tie keeps the earlier
  // candidate.
  double best_score = kThreshold;
  for (const std::string& candidate : candidates) {
    if (candidate == typed) continue;
    const double score = jaro(typed, candidate);
    if (score > best_score) {
      best_score = score;
      best = candidate;
    }
  }
  return best;
}

}  // namespace orvane::args::detail
