// The user's home directory: the HOME variable when it is set and not empty,
// else the home directory the user database gives for the process's real
// user id. None when neither gives one (a container run with a user id that
// has no entry, and no HOME), and every caller then says so or skips the
// directory.
#pragma once

#include <filesystem>
#include <optional>

namespace orvane::base::io {

std::optional<std::filesystem::path> home_directory();

}  // namespace orvane::base::io
