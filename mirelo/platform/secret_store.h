#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>

#include "mirelo/errors/error.h"

// Router passwords in the desktop's keyring (the Secret Service on Linux), one per router address
// and login, and nowhere else. The keyring may be missing (no desktop session) or locked: every call
// then fails with an error saying so, and never waits longer than its bound.
namespace mirelo::platform {

struct KeyringEntry {
  std::string address;
  std::string login;
};

// How long one call waits for the keyring, an unlock prompt included, before giving up.
inline constexpr std::chrono::seconds kKeyringWait{20};

// A keyring call's error, telling a locked keyring (or a locked password in it), which unlocking
// mends, apart from a keyring that is missing or does not answer. Empty: the call went through.
class [[nodiscard]] KeyringError : public Error {
 public:
  KeyringError() = default;
  // Not explicit: any error of a keyring call may be returned as one.
  KeyringError(Error error, bool locked = false) : Error(std::move(error)), locked_(locked) {}

  bool Locked() const { return locked_; }

 private:
  bool locked_ = false;
};

// The stored password, none when there is none, or why the keyring could not tell.
struct [[nodiscard]] StoredPassword {
  std::optional<std::string> value;
  KeyringError error;
};

// The stored password. A locked one is unlocked first where the keyring can ask the user to (an
// unlock prompt on the desktop); when it stays locked, the error says so.
[[nodiscard]] StoredPassword LookUpPassword(const KeyringEntry& entry,
                                            std::chrono::milliseconds wait = kKeyringWait);
[[nodiscard]] KeyringError StorePassword(const KeyringEntry& entry, const std::string& password,
                                         std::chrono::milliseconds wait = kKeyringWait);
// Removes the stored password; none stored is no error, one that stays locked is.
[[nodiscard]] KeyringError RemovePassword(const KeyringEntry& entry,
                                          std::chrono::milliseconds wait = kKeyringWait);

}  // namespace mirelo::platform
