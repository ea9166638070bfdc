// The check the targets share on text meant for a terminal: no control
// character but the line feed, so nothing read from outside can move the
// cursor, clear the screen or start an escape sequence.
#pragma once

#include <cstdlib>
#include <string_view>

inline void require_printable(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte == 0x7F) std::abort();
  }
}
