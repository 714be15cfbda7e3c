#pragma once

#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::platform {

// The user's home folder (on POSIX $HOME, else the password database's entry).
[[nodiscard]] Result<std::string> HomeDirectory();

// The folder for the user's settings (on POSIX $XDG_CONFIG_HOME when it is an absolute path, else
// ~/.config). Nothing is made.
[[nodiscard]] Result<std::string> ConfigDirectory();

// The folder for what the user's programs keep on this machine alone (on POSIX $XDG_CACHE_HOME when it
// is an absolute path, else ~/.cache; on Windows %LOCALAPPDATA%). Nothing is made.
[[nodiscard]] Result<std::string> LocalDataDirectory();

}  // namespace mirelo::platform
