#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "mirelo/platform/home.h"

namespace mirelo::platform {

Result<std::string> HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return {home, {}};
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return {entry->pw_dir, {}};
  }
  return {{}, Error::New("$HOME is not defined")};
}

}  // namespace mirelo::platform
