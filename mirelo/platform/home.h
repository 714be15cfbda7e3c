#pragma once

#include <string>

#include "mirelo/errors/error.h"

namespace mirelo::platform {

// The user's home folder (on POSIX $HOME, else the password database's entry).
[[nodiscard]] Result<std::string> HomeDirectory();

}  // namespace mirelo::platform
