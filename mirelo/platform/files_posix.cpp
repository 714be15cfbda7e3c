#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "mirelo/platform/files.h"
#include "mirelo/platform/read_pieces.h"
#include "mirelo/platform/support_posix.h"

namespace mirelo::platform {
namespace {

constexpr mode_t kOwnerOnlyFile = 0600;
constexpr mode_t kOthersMayUse = 0077;

Error WriteAll(int descriptor, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const ssize_t written = ::write(descriptor, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return SystemError("write", path);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Error OpenError(const std::string& path, int code, const ReadRules& rules) {
  // With links refused, the system reports a link as a loop; say what it is.
  if (code == ELOOP && !rules.followLinks) return Error::Format("{} is a symbolic link: refused", path);
  return SystemError("open", path, code);
}

// The checks that need the opened file, so that nothing can be swapped in between.
Error CheckOpenedFile(const struct stat& info, const std::string& path, const ReadRules& rules) {
  if (S_ISDIR(info.st_mode)) return SystemError("read", path, EISDIR);
  if (!S_ISREG(info.st_mode)) return Error::Format("{} is not a regular file: refused", path);
  if (rules.ownerOnly && info.st_uid != ::geteuid()) {
    return Error::Format("{} belongs to another user: refused", path);
  }
  if (rules.ownerOnly && (info.st_mode & kOthersMayUse) != 0) {
    return Error::Format("{} is open to other users (mode {:o}); allow its owner only: chmod 600 {}", path,
                         info.st_mode & 0777U, path);
  }
  if (rules.maxBytes != 0 && static_cast<std::size_t>(info.st_size) > rules.maxBytes) {
    return Error::Format("{} is larger than {} bytes: refused", path, rules.maxBytes);
  }
  return {};
}

Result<std::string> ReadOpenedFile(int descriptor, const std::string& path, const ReadRules& rules) {
  return ReadPieces(
      [descriptor, &path](char* buffer, std::size_t size) -> Result<std::size_t> {
        for (;;) {
          const ssize_t got = ::read(descriptor, buffer, size);
          if (got >= 0) return {static_cast<std::size_t>(got), {}};
          if (errno != EINTR) return {0, SystemError("read", path)};
        }
      },
      path, rules);
}

// Writes the content to a new file beside `path`, for the user alone, and returns that file's name.
// It is on disk before the caller renames or links it: a crash then leaves the old file or the new
// one, never an empty one.
Result<std::string> WriteAside(const std::string& path, std::string_view content) {
  std::string temporary = path + ".XXXXXX";
  Descriptor file(::mkstemp(temporary.data()));
  if (!file.Valid()) return {{}, SystemError("create", temporary)};
  Error error = WriteAll(file.Get(), content, temporary);
  if (!error && ::fchmod(file.Get(), kOwnerOnlyFile) != 0) error = SystemError("chmod", temporary);
  if (!error && ::fsync(file.Get()) != 0) error = SystemError("sync", temporary);
  if (!file.Close() && !error) error = SystemError("close", temporary);
  if (error) ::unlink(temporary.c_str());
  return {temporary, error};
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, const ReadRules& rules) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer before the check could refuse it.
  const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | (rules.followLinks ? 0 : O_NOFOLLOW);
  Descriptor file(::open(path.c_str(), flags));
  if (!file.Valid()) return {{}, OpenError(path, errno, rules)};
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0) return {{}, SystemError("stat", path)};
  if (Error error = CheckOpenedFile(info, path, rules)) return {{}, error};
  return ReadOpenedFile(file.Get(), path, rules);
}

Error CheckIsFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return Error::Format("no such file: {}", path);
    return SystemError("stat", path);
  }
  if (S_ISDIR(info.st_mode)) return Error::Format("{} is a folder, not a file", path);
  if (!S_ISREG(info.st_mode)) return Error::Format("{} is not a regular file", path);
  return {};
}

Result<bool> CreatePrivateFileIfMissing(const std::string& path, std::string_view content) {
  // Written aside in full, then linked under its name: the link fails when anything is there already,
  // and a reader never sees a half-written file.
  const Result<std::string> aside = WriteAside(path, content);
  if (aside.error) return {false, aside.error};
  const bool created = ::link(aside.value.c_str(), path.c_str()) == 0;
  Error error = created || errno == EEXIST ? Error() : SystemError("create", path);
  ::unlink(aside.value.c_str());
  return {created, error};
}

Result<std::string> AbsolutePath(const std::string& path) {
  std::error_code failure;
  const std::filesystem::path absolute = std::filesystem::absolute(path.empty() ? "." : path, failure);
  if (failure) return {{}, Error::Format("abs {}: {}", path, failure.message())};
  std::string normal = absolute.lexically_normal().string();
  if (normal.size() > 1 && normal.ends_with('/')) normal.pop_back();
  return {normal, {}};
}

Error ReplacePrivateFile(const std::string& path, std::string_view content) {
  const Result<std::string> aside = WriteAside(path, content);
  if (aside.error) return aside.error;
  if (::rename(aside.value.c_str(), path.c_str()) == 0) return {};
  Error error = SystemError("rename", path);
  ::unlink(aside.value.c_str());
  return error;
}

}  // namespace mirelo::platform
