#include "mirelo/platform/owner_only_windows.h"

#include <aclapi.h>
#include <sddl.h>

#include <vector>

#include "mirelo/platform/support_windows.h"

namespace mirelo::platform {
namespace {

// The user a process runs as, as its token names it.
class ProcessUser {
 public:
  explicit ProcessUser(HANDLE process) {
    HANDLE token = nullptr;
    if (::OpenProcessToken(process, TOKEN_QUERY, &token) == FALSE) return;
    const Handle owned(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    buffer_.resize(size);
    if (size == 0 || ::GetTokenInformation(token, TokenUser, buffer_.data(), size, &size) == FALSE)
      buffer_.clear();
  }

  // Null when the token could not be read.
  PSID Sid() const {
    return buffer_.empty() ? nullptr : reinterpret_cast<const TOKEN_USER*>(buffer_.data())->User.Sid;
  }

 private:
  std::vector<BYTE> buffer_;
};

// The user running the program.
class CurrentUser : public ProcessUser {
 public:
  CurrentUser() : ProcessUser(::GetCurrentProcess()) {}
};

// SYSTEM and the administrators may use every file of the machine anyway, as root may on POSIX; the
// user's own profile grants them full access.
bool IsUserOrMachine(PSID sid, PSID user) {
  return ::EqualSid(sid, user) != FALSE || ::IsWellKnownSid(sid, WinLocalSystemSid) != FALSE ||
         ::IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != FALSE ||
         ::IsWellKnownSid(sid, WinCreatorOwnerSid) != FALSE ||
         ::IsWellKnownSid(sid, WinCreatorOwnerRightsSid) != FALSE;
}

bool OwnedByUser(PSID owner, PSID user) {
  if (owner == nullptr) return false;
  if (::EqualSid(owner, user) != FALSE) return true;
  // An elevated program's files belong to the administrators' group rather than to the user.
  BOOL member = FALSE;
  return ::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) != FALSE &&
         ::CheckTokenMembership(nullptr, owner, &member) != FALSE && member != FALSE;
}

// The rights that let someone change a folder's content or its access.
constexpr DWORD kFolderWriteRights = FILE_ADD_FILE | FILE_ADD_SUBDIRECTORY | FILE_DELETE_CHILD |
                                     FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | DELETE | WRITE_DAC |
                                     WRITE_OWNER | GENERIC_WRITE | GENERIC_ALL;

// True when an entry lets someone other than the user in: to a file at all, into a folder to write.
bool LetsOthersIn(const ACE_HEADER* header, PSID user, OwnerOnlySecurity::Kind kind) {
  if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERIT_ONLY_ACE) != 0) return false;
  const auto* entry = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(header);
  PSID trustee = const_cast<DWORD*>(&entry->SidStart);
  if (IsUserOrMachine(trustee, user)) return false;
  const DWORD rights = kind == OwnerOnlySecurity::Kind::File ? ~DWORD{SYNCHRONIZE} : kFolderWriteRights;
  return (entry->Mask & rights) != 0;
}

bool OpenToOthers(const ACL* list, PSID user, OwnerOnlySecurity::Kind kind) {
  // No list at all lets everyone in.
  if (list == nullptr) return true;
  for (DWORD index = 0; index < list->AceCount; ++index) {
    void* entry = nullptr;
    if (::GetAce(const_cast<ACL*>(list), index, &entry) == FALSE) return true;
    if (LetsOthersIn(static_cast<const ACE_HEADER*>(entry), user, kind)) return true;
  }
  return false;
}

}  // namespace

OwnerOnlySecurity::OwnerOnlySecurity(Kind kind) {
  const CurrentUser user;
  LocalMemory<wchar_t> sid;
  if (user.Sid() == nullptr || ::ConvertSidToStringSidW(user.Sid(), sid.Out()) == FALSE) {
    failure_ = SystemError("read", "the user's identity");
    return;
  }
  // Owner the user; a protected list (nothing inherited) granting the user full access, passed on to
  // the files and folders inside a folder.
  const std::wstring who = sid.Get();
  const std::wstring inherit = kind == Kind::Folder ? L"OICI" : L"";
  const std::wstring descriptor = L"O:" + who + L"D:P(A;" + inherit + L";FA;;;" + who + L")";
  attributes_.nLength = sizeof attributes_;
  if (::ConvertStringSecurityDescriptorToSecurityDescriptorW(
          descriptor.c_str(), SDDL_REVISION_1, &attributes_.lpSecurityDescriptor, nullptr) == FALSE) {
    attributes_.lpSecurityDescriptor = nullptr;
    failure_ = SystemError("build", "an owner-only access list");
  }
}

OwnerOnlySecurity::~OwnerOnlySecurity() {
  if (attributes_.lpSecurityDescriptor != nullptr) ::LocalFree(attributes_.lpSecurityDescriptor);
}

Result<Openness> OpennessOf(HANDLE handle, OwnerOnlySecurity::Kind kind, const std::string& path) {
  const CurrentUser user;
  if (user.Sid() == nullptr) return {{}, SystemError("read", "the user's identity")};
  PSID owner = nullptr;
  ACL* list = nullptr;
  LocalMemory<void> descriptor;
  const DWORD failed =
      ::GetSecurityInfo(handle, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &owner, nullptr, &list, nullptr, descriptor.Out());
  if (failed != ERROR_SUCCESS) return {{}, SystemError("read the access list of", path, failed)};
  if (!OwnedByUser(owner, user.Sid())) return {Openness::OtherOwner, {}};
  if (OpenToOthers(list, user.Sid(), kind)) return {Openness::OpenToOthers, {}};
  return {Openness::OwnerOnly, {}};
}

std::optional<std::string> UserOfProcess(HANDLE process) {
  const ProcessUser user(process);
  char* text = nullptr;
  if (user.Sid() == nullptr || ::ConvertSidToStringSidA(user.Sid(), &text) == FALSE) return std::nullopt;
  std::string sid(text);
  ::LocalFree(text);
  return sid;
}

Result<bool> RunsAsUser(DWORD processId) {
  const std::string what = "who runs process " + std::to_string(processId);
  const Handle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process.Valid()) return {false, SystemError("cannot tell", what)};
  const ProcessUser owner(process.Get());
  if (owner.Sid() == nullptr) return {false, SystemError("cannot tell", what)};
  const CurrentUser user;
  if (user.Sid() == nullptr) return {false, SystemError("read", "the user's identity")};
  return {::EqualSid(owner.Sid(), user.Sid()) != FALSE, {}};
}

std::string OwnerOnlyCommand(const std::string& path) {
  return "icacls \"" + path + "\" /inheritance:r /grant:r \"%USERNAME%:F\"";
}

}  // namespace mirelo::platform
