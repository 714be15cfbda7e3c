#include "mirelo/platform/files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace mirelo::platform {
namespace {

Error SystemError(std::string_view operation, const std::string& path, int code) {
  return Error::Format("{} {}: {}", operation, path, std::strerror(code));
}

Error WriteAll(int descriptor, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path, errno);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<std::string> HomeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return {home, {}};
  if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return {entry->pw_dir, {}};
  }
  return {{}, Error::New("$HOME is not defined")};
}

Error MakeDirectories(const std::string& path, mode_t mode) {
  std::filesystem::path current;
  for (const auto& part : std::filesystem::path(path)) {
    current /= part;
    if (::mkdir(current.c_str(), mode) == 0 || errno == EEXIST) continue;
    return SystemError("mkdir", current.string(), errno);
  }
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return SystemError("stat", path, errno);
  if (!S_ISDIR(info.st_mode)) return Error::Format("mkdir {}: not a directory", path);
  return {};
}

Result<std::string> ReadWholeFile(const std::string& path) {
  std::error_code failure;
  if (std::filesystem::is_directory(path, failure)) return {{}, SystemError("read", path, EISDIR)};
  std::ifstream file(path, std::ios::binary);
  if (!file) return {{}, SystemError("open", path, errno)};
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return {{}, SystemError("read", path, errno)};
  return {content.str(), {}};
}

Result<bool> CreateFileIfMissing(const std::string& path, std::string_view content, mode_t mode) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (descriptor < 0) {
    if (errno == EEXIST) return {false, {}};
    return {false, SystemError("open", path, errno)};
  }
  Error error = WriteAll(descriptor, content, path);
  ::close(descriptor);
  return {true, error};
}

Error WriteFileAtomically(const std::string& path, std::string_view content, mode_t mode) {
  std::string temporary = path + ".XXXXXX";
  const int descriptor = ::mkstemp(temporary.data());
  if (descriptor < 0) return SystemError("create", temporary, errno);
  Error error = WriteAll(descriptor, content, temporary);
  if (!error && ::fchmod(descriptor, mode) != 0) error = SystemError("chmod", temporary, errno);
  // On disk before the rename: a crash then leaves the old file or the new one, never an empty one.
  if (!error && ::fsync(descriptor) != 0) error = SystemError("sync", temporary, errno);
  if (::close(descriptor) != 0 && !error) error = SystemError("close", temporary, errno);
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = SystemError("rename", path, errno);
  if (error) ::unlink(temporary.c_str());
  return error;
}

Result<std::string> AbsolutePath(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, failure);
  if (failure) return {{}, Error::Format("abs {}: {}", path, failure.message())};
  std::string normal = absolute.lexically_normal().string();
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return {normal, {}};
}

}  // namespace mirelo::platform
