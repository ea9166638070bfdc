// The frame of the 40-column boxed text reports, drawn with the box-drawing
// characters themselves; each line ends with a line feed. Content lines
// between them begin and end with "║" and are laid out by each report's own
// format; a value wider than its field widens its line.
#pragma once

#include <string_view>

namespace orvane::cli {

inline constexpr std::string_view kFrameTop = "╔════════════════════════════════════════╗\n";
inline constexpr std::string_view kFrameSeparator = "╠════════════════════════════════════════╣\n";
inline constexpr std::string_view kFrameBottom = "╚════════════════════════════════════════╝\n";

}  // namespace orvane::cli
