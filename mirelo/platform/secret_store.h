#pragma once

#include <chrono>
#include <optional>
#include <string>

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

// The stored password, or none.
[[nodiscard]] Result<std::optional<std::string>> LookUpPassword(
    const KeyringEntry& entry, std::chrono::milliseconds wait = kKeyringWait);
[[nodiscard]] Error StorePassword(const KeyringEntry& entry, const std::string& password,
                                  std::chrono::milliseconds wait = kKeyringWait);
// Removes the stored password; none stored is no error.
[[nodiscard]] Error RemovePassword(const KeyringEntry& entry, std::chrono::milliseconds wait = kKeyringWait);

}  // namespace mirelo::platform
