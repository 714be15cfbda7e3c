#include <filesystem>

#include "mirelo/crypto/digest.h"
#include "mirelo/platform/files.h"
#include "mirelo/platform/owner_only_windows.h"
#include "mirelo/platform/random.h"
#include "mirelo/platform/read_pieces.h"
#include "mirelo/platform/support_windows.h"

namespace mirelo::platform {
namespace {

// Others may read, write and remove the file while it is open, as on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Names tried for a file written aside before giving up.
constexpr int kAsideAttempts = 16;

using Kind = OwnerOnlySecurity::Kind;

struct OpenedInfo {
  DWORD type = FILE_TYPE_UNKNOWN;
  BY_HANDLE_FILE_INFORMATION file{};
};

Result<OpenedInfo> InfoOf(HANDLE handle, const std::string& path) {
  OpenedInfo info;
  info.type = ::GetFileType(handle);
  if (info.type == FILE_TYPE_DISK && ::GetFileInformationByHandle(handle, &info.file) == FALSE) {
    return {{}, SystemError("stat", path)};
  }
  return {info, {}};
}

bool IsLink(const OpenedInfo& info) {
  return (info.file.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolder(const OpenedInfo& info) {
  return (info.file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

Error OpennessError(Openness openness, const std::string& path, Kind kind) {
  switch (openness) {
    case Openness::OwnerOnly:
      return {};
    case Openness::OtherOwner:
      return Error::Format("{} belongs to another user: refused", path);
    case Openness::OpenToOthers:
      break;
  }
  if (kind == Kind::Folder) {
    return Error::Format(
        "{} may be written by other users (its access list): refused; allow its owner only: {}", path,
        OwnerOnlyCommand(path));
  }
  return Error::Format("{} is open to other users (its access list); allow its owner only: {}", path,
                       OwnerOnlyCommand(path));
}

// The checks that need the opened file, so that nothing can be swapped in between.
Error CheckOpenedFile(HANDLE handle, const std::string& path, const ReadRules& rules) {
  const Result<OpenedInfo> info = InfoOf(handle, path);
  if (info.error) return info.error;
  if (!rules.followLinks && IsLink(info.value)) return Error::Format("{} is a symbolic link: refused", path);
  if (info.value.type == FILE_TYPE_DISK && IsFolder(info.value))
    return Error::Format("read {}: Is a directory", path);
  if (info.value.type != FILE_TYPE_DISK) return Error::Format("{} is not a regular file: refused", path);
  if (rules.ownerOnly) {
    const Result<Openness> openness = OpennessOf(handle, Kind::File, path);
    if (openness.error) return openness.error;
    if (Error error = OpennessError(openness.value, path, Kind::File)) return error;
  }
  const ULONGLONG size = (ULONGLONG{info.value.file.nFileSizeHigh} << 32U) | info.value.file.nFileSizeLow;
  if (rules.maxBytes != 0 && size > rules.maxBytes) {
    return Error::Format("{} is larger than {} bytes: refused", path, rules.maxBytes);
  }
  return {};
}

Result<std::string> ReadOpenedFile(HANDLE handle, const std::string& path, const ReadRules& rules) {
  return ReadPieces(
      [handle, &path](char* buffer, std::size_t size) -> Result<std::size_t> {
        DWORD got = 0;
        if (::ReadFile(handle, buffer, static_cast<DWORD>(size), &got, nullptr) == FALSE) {
          return {0, SystemError("read", path)};
        }
        return {got, {}};
      },
      path, rules);
}

Error CheckPrivateFolder(const std::string& path) {
  const Handle folder(::CreateFileW(Utf16(path).c_str(), READ_CONTROL | FILE_READ_ATTRIBUTES, kShareAll,
                                    nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder.Valid()) return SystemError("stat", path);
  const Result<OpenedInfo> info = InfoOf(folder.Get(), path);
  if (info.error) return info.error;
  if (IsLink(info.value)) return Error::Format("{} is a symbolic link: refused", path);
  if (!IsFolder(info.value)) return Error::Format("mkdir {}: not a directory", path);
  const Result<Openness> openness = OpennessOf(folder.Get(), Kind::Folder, path);
  if (openness.error) return openness.error;
  return OpennessError(openness.value, path, Kind::Folder);
}

Error WriteAll(HANDLE handle, std::string_view content, const std::string& path) {
  while (!content.empty()) {
    const auto piece = static_cast<DWORD>(std::min<std::size_t>(content.size(), 1U << 30U));
    DWORD written = 0;
    if (::WriteFile(handle, content.data(), piece, &written, nullptr) == FALSE)
      return SystemError("write", path);
    content.remove_prefix(written);
  }
  return {};
}

// A new file beside `path` under a name nobody uses yet, for the user alone.
Result<std::string> CreateAside(const std::string& path, Handle& file) {
  OwnerOnlySecurity security(Kind::File);
  if (security.Failure()) return {{}, security.Failure()};
  for (int attempt = 0; attempt < kAsideAttempts; ++attempt) {
    const Result<std::string> random = RandomBytes(4);
    if (random.error) return {{}, random.error};
    std::string name = path + "." + crypto::HexText(random.value);
    file.Reset(::CreateFileW(Utf16(name).c_str(), GENERIC_WRITE | DELETE, 0, security.Attributes(),
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return {std::move(name), {}};
    if (::GetLastError() != ERROR_FILE_EXISTS) return {{}, SystemError("create", name)};
  }
  return {{}, Error::Format("create {}: no free name for a temporary file beside it", path)};
}

// Writes the content to a new file beside `path`, for the user alone, and returns that file's name.
// It is on disk before the caller moves it: a crash then leaves the old file or the new one, never an
// empty one.
Result<std::string> WriteAside(const std::string& path, std::string_view content) {
  Handle file(INVALID_HANDLE_VALUE);
  Result<std::string> aside = CreateAside(path, file);
  if (aside.error) return aside;
  Error error = WriteAll(file.Get(), content, aside.value);
  if (!error && ::FlushFileBuffers(file.Get()) == FALSE) error = SystemError("sync", aside.value);
  if (!file.Close() && !error) error = SystemError("close", aside.value);
  if (error) ::DeleteFileW(Utf16(aside.value).c_str());
  return {aside.value, error};
}

// Makes one folder for the user alone; one that is there already is no error.
Error MakeFolder(const std::filesystem::path& folder) {
  OwnerOnlySecurity security(Kind::Folder);
  if (security.Failure()) return security.Failure();
  if (::CreateDirectoryW(folder.c_str(), security.Attributes()) != FALSE) return {};
  const DWORD failure = ::GetLastError();
  const DWORD attributes = ::GetFileAttributesW(folder.c_str());
  // A drive's root cannot be made, only found.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  return SystemError("mkdir", Utf8(folder.native()), failure);
}

}  // namespace

Result<std::string> ReadWholeFile(const std::string& path, const ReadRules& rules) {
  // Folders open too, so that they are refused by what they are rather than by a denied access.
  const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (rules.followLinks ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
  const Handle file(::CreateFileW(Utf16(path).c_str(), GENERIC_READ | READ_CONTROL, kShareAll, nullptr,
                                  OPEN_EXISTING, flags, nullptr));
  if (!file.Valid()) return {{}, SystemError("open", path)};
  if (Error error = CheckOpenedFile(file.Get(), path, rules)) return {{}, error};
  return ReadOpenedFile(file.Get(), path, rules);
}

Error CheckIsFile(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Utf16(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_FILE_NOT_FOUND || failure == ERROR_PATH_NOT_FOUND || failure == ERROR_INVALID_NAME) {
      return Error::Format("no such file: {}", path);
    }
    return SystemError("stat", path, failure);
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Error::Format("{} is a folder, not a file", path);
  return {};
}

Error MakePrivateFolder(const std::string& path) {
  std::filesystem::path current;
  for (const auto& part : std::filesystem::path(Utf16(path))) {
    current /= part;
    if (Error error = MakeFolder(current)) return error;
  }
  return CheckPrivateFolder(path);
}

Result<bool> CreatePrivateFileIfMissing(const std::string& path, std::string_view content) {
  // Written aside in full, then moved under its name: the move fails when anything is there already,
  // and a reader never sees a half-written file.
  const Result<std::string> aside = WriteAside(path, content);
  if (aside.error) return {false, aside.error};
  const std::wstring from = Utf16(aside.value);
  const bool created = ::MoveFileExW(from.c_str(), Utf16(path).c_str(), MOVEFILE_WRITE_THROUGH) != FALSE;
  const DWORD failure = ::GetLastError();
  if (created) return {true, {}};
  ::DeleteFileW(from.c_str());
  if (failure == ERROR_ALREADY_EXISTS || failure == ERROR_FILE_EXISTS) return {false, {}};
  return {false, SystemError("create", path, failure)};
}

Error ReplacePrivateFile(const std::string& path, std::string_view content) {
  const Result<std::string> aside = WriteAside(path, content);
  if (aside.error) return aside.error;
  const std::wstring from = Utf16(aside.value);
  if (::MoveFileExW(from.c_str(), Utf16(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) !=
      FALSE) {
    return {};
  }
  Error error = SystemError("rename", path);
  ::DeleteFileW(from.c_str());
  return error;
}

Result<std::string> AbsolutePath(const std::string& path) {
  // The system's full-path rule: against the current folder, "." and ".." resolved, "/" turned to "\".
  const std::wstring relative = Utf16(path.empty() ? "." : path);
  std::wstring absolute(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(relative.c_str(), static_cast<DWORD>(absolute.size()), absolute.data(), nullptr);
    if (length == 0) return {{}, SystemError("abs", path)};
    if (length < absolute.size()) {
      absolute.resize(length);
      break;
    }
    absolute.resize(length);
  }
  // A trailing separator goes, except the one of a drive's root ("C:\").
  if (absolute.size() > 3 && absolute.back() == L'\\') absolute.pop_back();
  return {Utf8(absolute), {}};
}

}  // namespace mirelo::platform
