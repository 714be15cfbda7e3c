/*
 * Makes a path absolute from its text and the current folder, without following links.
 */
#include "mirelo/platform/files.h"

#include <filesystem>

namespace mirelo::platform {

Result<std::string> AbsolutePath(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, failure);
  if (failure) return {{}, Error::Format("abs {}: {}", path, failure.message())};
  std::string normal = absolute.lexically_normal().string();
  // Normalizing "/a/b/.." leaves "/a/", so the slash goes; a lone "/" stays.
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return {normal, {}};
}

}  // namespace mirelo::platform
