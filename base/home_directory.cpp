#include "base/home_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace orvane::base::io {
namespace {

// The user database's buffer when the system names no size, and the most a
// retry after ERANGE may grow it to.
constexpr std::size_t kPasswdBufferBytes = 16384;
constexpr std::size_t kMaxPasswdBufferBytes = 1 << 20;

}  // namespace

std::optional<std::filesystem::path> home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : kPasswdBufferBytes, '\0');
  for (;;) {
    struct passwd entry {};
    struct passwd* found = nullptr;
    const int failure = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (failure == ERANGE && buffer.size() < kMaxPasswdBufferBytes) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (failure != 0 || found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') return std::nullopt;
    return std::filesystem::path(found->pw_dir);
  }
}

}  // namespace orvane::base::io
