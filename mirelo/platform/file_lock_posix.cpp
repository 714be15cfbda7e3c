/*
 * Implements the lock file with flock on an open descriptor. Taking and removing follow the same
 * order: open, lock without waiting, then compare the path with the opened file. Because removal
 * happens under the lock, RemoveLockFileIfFree cannot unlink a file that a FileLock holds.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/support_posix.h"

namespace mirelo::platform {
namespace {

constexpr mode_t kOwnerOnlyFile = 0600;

// True when the path still names the opened file: a lock taken on a file that was removed (or
// replaced) meanwhile keeps nobody else out.
bool PathNamesFile(const std::string& path, int descriptor) {
  struct stat opened {};
  struct stat named {};
  // Device and inode together identify a file. A path that is gone makes lstat fail, which counts
  // as no match.
  return ::fstat(descriptor, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Reads errno, so call it straight after the failed open; O_NOFOLLOW makes open answer ELOOP for a
// symbolic link.
Error LockOpenError(const std::string& path) {
  if (errno == ELOOP) return Error::Format("{} is a symbolic link: refused", path);
  return SystemError("open", path);
}

}  // namespace

struct FileLock::Handle {
  Handle(int descriptor, std::string lockPath) : file(descriptor), path(std::move(lockPath)) {}
  Descriptor file;
  std::string path;
};

// These are defaulted here, not in the header, because destroying the unique_ptr needs the
// complete Handle.
FileLock::FileLock() = default;
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&& other) noexcept = default;
FileLock& FileLock::operator=(FileLock&& other) noexcept = default;
FileLock::FileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

Result<FileLock> FileLock::TryLock(const std::string& path) {
  for (;;) {
    auto handle = std::make_unique<Handle>(
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kOwnerOnlyFile), path);
    if (!handle->file.Valid()) return {{}, LockOpenError(path)};
    // The lock belongs to this one open of the file, so a second open conflicts even within the
    // same process.
    if (::flock(handle->file.Get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EWOULDBLOCK) return {{}, {}};
      return {{}, SystemError("lock", path)};
    }
    // Removed by a clean-up between the open and the lock: take the file that is there now.
    if (PathNamesFile(path, handle->file.Get())) return {FileLock(std::move(handle)), {}};
  }
}

Error FileLock::Touch() const {
  // Null times mean the present. Without a handle this does nothing and succeeds.
  if (handle_ && ::futimens(handle_->file.Get(), nullptr) != 0) return SystemError("touch", handle_->path);
  return {};
}

Result<bool> RemoveLockFileIfFree(const std::string& path) {
  // Opened without O_CREAT, so that a missing file is not created just to be removed; it counts as
  // not removed, with no error.
  const Descriptor file(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  if (!file.Valid()) {
    if (errno == ENOENT) return {false, {}};
    return {false, LockOpenError(path)};
  }
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return {false, {}};
    return {false, SystemError("lock", path)};
  }
  // The path may by now name a newer file that another holder has locked, and unlinking would take
  // that one away.
  if (!PathNamesFile(path, file.Get())) return {false, {}};
  // Still under the lock: a TryLock that opened this file earlier finds, once it gets the lock,
  // that the path no longer names it, and opens again.
  if (::unlink(path.c_str()) != 0) return {false, SystemError("remove", path)};
  return {true, {}};
}

}  // namespace mirelo::platform
