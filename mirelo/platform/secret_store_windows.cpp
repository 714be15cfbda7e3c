#include <windows.h>
// wincred.h needs the types of windows.h.
#include <wincred.h>

#include <optional>
#include <string>
#include <string_view>

#include "mirelo/platform/secret_store.h"
#include "mirelo/platform/support_windows.h"

// The passwords live in the Windows Credential Manager as generic credentials of this user, kept on
// this computer. Its calls answer at once from the user's own store, so the waits are never used.
namespace mirelo::platform {
namespace {

bool KeptAsIs(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~:/").find(c) != std::string_view::npos;
}

// Every byte but ASCII letters, digits and "-._~:/" as %XX: plain ASCII, with no "@" and no space.
std::string PercentEncoded(std::string_view text) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (KeptAsIs(c)) {
      encoded += c;
    } else {
      encoded += {'%', kDigits[byte >> 4U], kDigits[byte & 0x0fU]};
    }
  }
  return encoded;
}

// "mireloui:<login>@<address>", each percent-encoded: the first "@" ends the login, and two routers
// that differ in address or login never share a target.
std::wstring TargetName(const KeyringEntry& entry) {
  return Utf16("mireloui:" + PercentEncoded(entry.login) + "@" + PercentEncoded(entry.address));
}

// The target of earlier versions, "mireloui:<address> <login>", which two routers could share (an
// address with a space in it). Never equal to a target of today's form, which holds no space.
std::wstring OldTargetName(const KeyringEntry& entry) {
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

// A password as the Credential Manager keeps it under a target, with the login it was kept for.
struct KeptPassword {
  std::optional<std::string> password;
  std::string login;
  KeyringError error;
};

KeptPassword ReadTarget(const std::wstring& target, const KeyringEntry& entry) {
  CREDENTIALW* found = nullptr;
  if (::CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &found) == FALSE) {
    const DWORD failure = ::GetLastError();
    if (failure == ERROR_NOT_FOUND) return {};
    return {{}, {}, CallError("read the password of", entry, failure)};
  }
  WipedText password(std::wstring(reinterpret_cast<const wchar_t*>(found->CredentialBlob),
                                  found->CredentialBlobSize / sizeof(wchar_t)));
  ::SecureZeroMemory(found->CredentialBlob, found->CredentialBlobSize);
  const std::string login = found->UserName != nullptr ? Utf8(found->UserName) : "";
  ::CredFree(found);
  return {Utf8(password.Get()), login, {}};
}

KeyringError DeleteTarget(const std::wstring& target, const KeyringEntry& entry) {
  if (::CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) != FALSE) return {};
  const DWORD failure = ::GetLastError();
  if (failure == ERROR_NOT_FOUND) return {};
  return CallError("remove the password of", entry, failure);
}

// The router's password under the old target: kept there for this login, not for another router whose
// old target is the same text.
KeptPassword ReadOldTarget(const KeyringEntry& entry) {
  KeptPassword old = ReadTarget(OldTargetName(entry), entry);
  if (!old.error && old.login != entry.login) return {};
  return old;
}

KeyringError RemoveOldTarget(const KeyringEntry& entry) {
  const KeptPassword old = ReadOldTarget(entry);
  if (old.error || !old.password) return old.error;
  return DeleteTarget(OldTargetName(entry), entry);
}

KeyringError WriteTarget(const KeyringEntry& entry, const std::string& password) {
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

}  // namespace

// A password kept under the old target is read once: it moves to today's target. Should writing it
// there fail, the password is still the answer and the next look-up moves it; should only the old
// entry's removal fail, the removal of the password takes that one too.
StoredPassword LookUpPassword(const KeyringEntry& entry, std::chrono::milliseconds /*wait*/) {
  const KeptPassword current = ReadTarget(TargetName(entry), entry);
  if (current.error || current.password) return {current.password, current.error};
  const KeptPassword old = ReadOldTarget(entry);
  if (old.error || !old.password) return {old.password, old.error};
  if (!WriteTarget(entry, *old.password)) static_cast<void>(RemoveOldTarget(entry));
  return {old.password, {}};
}

KeyringError StorePassword(const KeyringEntry& entry, const std::string& password,
                           std::chrono::milliseconds /*wait*/) {
  if (KeyringError failure = WriteTarget(entry, password)) return failure;
  return RemoveOldTarget(entry);
}

// The old target goes too, so that no copy of the password stays behind.
KeyringError RemovePassword(const KeyringEntry& entry, std::chrono::milliseconds /*wait*/) {
  if (KeyringError failure = DeleteTarget(TargetName(entry), entry)) return failure;
  return RemoveOldTarget(entry);
}

}  // namespace mirelo::platform
