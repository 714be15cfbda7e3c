#include <windows.h>
// wincred.h needs the types of windows.h.
#include <wincred.h>

#include "mirelo/platform/secret_store.h"
#include "mirelo/platform/support_windows.h"

// The passwords live in the Windows Credential Manager as generic credentials of this user, kept on
// this computer. Its calls answer at once from the user's own store, so the waits are never used.
namespace mirelo::platform {
namespace {

// "mireloui:<address> <login>": an address holds no space, so the first one ends it.
std::wstring TargetName(const KeyringEntry& entry) {
  return Utf16("mireloui:" + entry.address + " " + entry.login);
}

Error CallError(std::string_view what, const KeyringEntry& entry, DWORD failure = ::GetLastError()) {
  return Error::Format("credential manager: {} {} at {}: {}", what, entry.login, entry.address,
                       SystemMessage(failure));
}

// A copy of the password that is wiped when it goes.
class WipedText {
 public:
  explicit WipedText(std::wstring text) : text_(std::move(text)) {}
  ~WipedText() { ::SecureZeroMemory(text_.data(), text_.size() * sizeof(wchar_t)); }
  WipedText(const WipedText&) = delete;
  WipedText& operator=(const WipedText&) = delete;

  std::wstring& Get() { return text_; }

 private:
  std::wstring text_;
};

}  // namespace

StoredPassword LookUpPassword(const KeyringEntry& entry, std::chrono::milliseconds /*wait*/) {
  CREDENTIALW* found = nullptr;
  if (::CredReadW(TargetName(entry).c_str(), CRED_TYPE_GENERIC, 0, &found) == FALSE) {
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_NOT_FOUND) return {};
    return {{}, CallError("read the password of", entry, failure)};
  }
  WipedText password(std::wstring(reinterpret_cast<const wchar_t*>(found->CredentialBlob),
                                  found->CredentialBlobSize / sizeof(wchar_t)));
  ::SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
  ::CredFree(found);
  return {Utf8(password.Get()), {}};
}

KeyringError StorePassword(const KeyringEntry& entry, const std::string& password,
                           std::chrono::milliseconds /*wait*/) {
  std::wstring target = TargetName(entry);
  std::wstring login = Utf16(entry.login);
  std::wstring comment = Utf16("mireloui: " + entry.login + " at " + entry.address);
  WipedText secret(Utf16(password));
  const std::size_t bytes = secret.Get().size() * sizeof(wchar_t);
  if (bytes > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    return Error::Format("credential manager: the password of {} at {} is longer than it keeps ({} bytes)",
                         entry.login, entry.address, CRED_MAX_CREDENTIAL_BLOB_SIZE);
  }
  CREDENTIALW credential{};
  credential.Type = CRED_TYPE_GENERIC;
  credential.TargetName = target.data();
  credential.Comment = comment.data();
  credential.UserName = login.data();
  credential.CredentialBlobSize = static_cast<DWORD>(bytes);
  credential.CredentialBlob = reinterpret_cast<BYTE*>(secret.Get().data());
  credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
  if (::CredWriteW(&credential, 0) == FALSE) return CallError("store the password of", entry);
  return {};
}

KeyringError RemovePassword(const KeyringEntry& entry, std::chrono::milliseconds /*wait*/) {
  if (::CredDeleteW(TargetName(entry).c_str(), CRED_TYPE_GENERIC, 0) != FALSE) return {};
  const DWORD failure = ::GetLastError();
  if (failure == ERROR_NOT_FOUND) return {};
  return CallError("remove the password of", entry, failure);
}

}  // namespace mirelo::platform
