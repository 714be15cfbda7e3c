/*
 * Finds the user's folders from the environment first; the settings and cache folders fall back to
 * names under the home folder, and pass on its error.
 */
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "mirelo/platform/home.h"

namespace mirelo::platform {

Result<std::string> HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return {home, {}};
  // An empty $HOME counts as unset. The entry lives in the C library's own storage, which a later
  // call may overwrite, so its text is copied out here.
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return {entry->pw_dir, {}};
  }
  return {{}, Error::New("$HOME is not defined")};
}

Result<std::string> ConfigDirectory() {
  // A relative value is to be ignored, as the base directory rules say.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
    return {config, {}};
  }
  Result<std::string> home = HomeDirectory();
  if (home.error) return home;
  return {home.value + "/.config", {}};
}

Result<std::string> LocalDataDirectory() {
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && *cache == '/')
    return {cache, {}};
  Result<std::string> home = HomeDirectory();
  if (home.error) return home;
  return {home.value + "/.cache", {}};
}

}  // namespace mirelo::platform
