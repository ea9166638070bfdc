// The two fonts the dope card falls back to when no font file is found:
// Liberation Sans 2.1.5 Regular and Bold, compiled into the program.
#pragma once

#include <span>

namespace orvane::commands {

std::span<const unsigned char> builtin_font_regular();
std::span<const unsigned char> builtin_font_bold();

}  // namespace orvane::commands
