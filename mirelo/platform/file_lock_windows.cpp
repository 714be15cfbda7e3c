#include "mirelo/platform/file_lock.h"
#include "mirelo/platform/owner_only_windows.h"
#include "mirelo/platform/support_windows.h"

namespace mirelo::platform {
namespace {

// Others may open the lock file (to try its lock) and remove it while it is open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

bool SameFile(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other) {
  return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// True when the path still names the opened file: a lock taken on a file that was removed (or
// replaced) meanwhile keeps nobody else out.
bool PathNamesFile(const std::string& path, HANDLE opened) {
  const Handle named(::CreateFileW(Utf16(path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION openedInfo{};
  BY_HANDLE_FILE_INFORMATION namedInfo{};
  return named.Valid() && ::GetFileInformationByHandle(opened, &openedInfo) != FALSE &&
         ::GetFileInformationByHandle(named.Get(), &namedInfo) != FALSE && SameFile(openedInfo, namedInfo);
}

// Opens the lock file without following a symbolic link, which is refused; `disposition` says
// whether a missing file is made (for the user alone). A missing file that is not to be made gives
// no handle and no error.
Result<HANDLE> OpenLockFile(const std::string& path, DWORD disposition) {
  OwnerOnlySecurity security(OwnerOnlySecurity::Kind::File);
  if (security.Failure()) return {INVALID_HANDLE_VALUE, security.Failure()};
  HANDLE file = ::CreateFileW(Utf16(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                              security.Attributes(), disposition, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD failure = ::GetLastError();
    const bool missing = failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND;
    if (missing && disposition == OPEN_EXISTING) return {file, {}};
    return {file, SystemError("open", path, failure)};
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(file, &info) != FALSE &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::CloseHandle(file);
    return {INVALID_HANDLE_VALUE, Error::Format("{} is a symbolic link: refused", path)};
  }
  return {file, {}};
}

// Tries once for the whole file's lock: true when taken, false when another holder has it.
Result<bool> TryLockFile(HANDLE file, const std::string& path) {
  OVERLAPPED whole{};
  if (::LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                   &whole) != FALSE) {
    return {true, {}};
  }
  if (::GetLastError() == ERROR_LOCK_VIOLATION) return {false, {}};
  return {false, SystemError("lock", path)};
}

// Marks the opened file for removal; it goes when the caller closes its handle, right after.
Error RemoveOpenedFile(HANDLE file, const std::string& path) {
  FILE_DISPOSITION_INFO atClose{TRUE};
  if (::SetFileInformationByHandle(file, FileDispositionInfo, &atClose, sizeof atClose) != FALSE) return {};
  return SystemError("remove", path);
}

}  // namespace

struct FileLock::Handle {
  Handle(HANDLE handle, std::string lockPath) : file(handle), path(std::move(lockPath)) {}
  platform::Handle file;
  std::string path;
};

FileLock::FileLock() = default;
FileLock::~FileLock() = default;
FileLock::FileLock(FileLock&& other) noexcept = default;
FileLock& FileLock::operator=(FileLock&& other) noexcept = default;
FileLock::FileLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

Result<FileLock> FileLock::TryLock(const std::string& path) {
  for (;;) {
    const Result<HANDLE> opened = OpenLockFile(path, OPEN_ALWAYS);
    if (opened.error) return {{}, opened.error};
    auto handle = std::make_unique<Handle>(opened.value, path);
    const Result<bool> locked = TryLockFile(handle->file.Get(), path);
    if (locked.error || !locked.value) return {{}, locked.error};
    // Removed by a clean-up between the open and the lock: take the file that is there now.
    if (PathNamesFile(path, handle->file.Get())) return {FileLock(std::move(handle)), {}};
  }
}

Error FileLock::Touch() const {
  if (!handle_) return {};
  FILETIME now{};
  ::GetSystemTimeAsFileTime(&now);
  if (::SetFileTime(handle_->file.Get(), nullptr, nullptr, &now) == FALSE)
    return SystemError("touch", handle_->path);
  return {};
}

Result<bool> RemoveLockFileIfFree(const std::string& path) {
  const Result<HANDLE> opened = OpenLockFile(path, OPEN_EXISTING);
  const Handle file(opened.value);
  if (opened.error || !file.Valid()) return {false, opened.error};
  const Result<bool> locked = TryLockFile(file.Get(), path);
  if (locked.error || !locked.value) return {false, locked.error};
  if (!PathNamesFile(path, file.Get())) return {false, {}};
  if (Error error = RemoveOpenedFile(file.Get(), path)) return {false, error};
  return {true, {}};
}

}  // namespace mirelo::platform
