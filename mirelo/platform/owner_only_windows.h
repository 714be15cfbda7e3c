#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "mirelo/errors/error.h"

// Files and folders for the user alone, by their access lists: what POSIX says with modes 600 and 700.
namespace mirelo::platform {

// Security for a new file or folder: owned by the user, whose access list grants only the user, and
// nothing inherited from the parent folder. A folder passes the same list on to what is made in it.
class OwnerOnlySecurity {
 public:
  enum class Kind { File, Folder };
  explicit OwnerOnlySecurity(Kind kind);
  ~OwnerOnlySecurity();
  OwnerOnlySecurity(const OwnerOnlySecurity&) = delete;
  OwnerOnlySecurity& operator=(const OwnerOnlySecurity&) = delete;

  // Null (the parent's defaults) when the descriptor could not be built: see Error.
  SECURITY_ATTRIBUTES* Attributes() {
    return attributes_.lpSecurityDescriptor != nullptr ? &attributes_ : nullptr;
  }
  const Error& Failure() const { return failure_; }

 private:
  SECURITY_ATTRIBUTES attributes_{};
  Error failure_;
};

// Whom an opened file or folder lets in, read from its owner and access list.
enum class Openness {
  OwnerOnly,
  // Owned by another user (not the user, nor the administrators the user belongs to).
  OtherOwner,
  // Another user or group may use a file, or write into a folder.
  OpenToOthers,
};

// The handle must have been opened with READ_CONTROL.
Result<Openness> OpennessOf(HANDLE handle, OwnerOnlySecurity::Kind kind, const std::string& path);

// Whether the process with this id runs as the user running this program; an error when the system
// cannot tell (the process gone, or its token closed to this user, as another user's usually is).
Result<bool> RunsAsUser(DWORD processId);

// The user a process runs as, as the text of its security identifier ("S-1-5-21-…"); nothing when
// the system cannot tell. The handle must have been opened with PROCESS_QUERY_LIMITED_INFORMATION.
std::optional<std::string> UserOfProcess(HANDLE process);

// The command that closes a file or folder to everyone but its owner, for error texts.
std::string OwnerOnlyCommand(const std::string& path);

}  // namespace mirelo::platform
