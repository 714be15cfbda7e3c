#pragma once

#include <functional>
#include <optional>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/platform/secret_store.h"

namespace mireloui {

// Where App keeps the saved routers and their passwords: the user's store file and the desktop's
// keyring, unless a test gives a store of its own and a keyring that stands in for the desktop's.
struct SavedRouterPlace {
  // The store file; empty: the user's (routers.json in the settings folder).
  std::string storePath;
  std::function<mirelo::platform::StoredPassword(const mirelo::platform::KeyringEntry&)> lookUp =
      [](const mirelo::platform::KeyringEntry& entry) { return mirelo::platform::LookUpPassword(entry); };
  std::function<mirelo::platform::KeyringError(const mirelo::platform::KeyringEntry&, const std::string&)>
      store = [](const mirelo::platform::KeyringEntry& entry, const std::string& password) {
        return mirelo::platform::StorePassword(entry, password);
      };
  std::function<mirelo::platform::KeyringError(const mirelo::platform::KeyringEntry&)> remove =
      [](const mirelo::platform::KeyringEntry& entry) { return mirelo::platform::RemovePassword(entry); };
};

}  // namespace mireloui
