#pragma once

#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/routers/saved_router.h"

// The changes a saved-router list allows, each keeping its rules: every entry valid, no two names the
// same (ignoring case). A refused change leaves the list as it was.
namespace mirelo::routers {

using RouterList = std::vector<SavedRouter>;

// The router of that name, or null.
const SavedRouter* FindRouter(const RouterList& routers, std::string_view name);

[[nodiscard]] Error AddRouter(RouterList& routers, const SavedRouter& router);
// A new name differing from the old one only in case is a rename too.
[[nodiscard]] Error RenameRouter(RouterList& routers, std::string_view name, std::string_view newName);
[[nodiscard]] Error ForgetRouter(RouterList& routers, std::string_view name);
// Makes that router the one used last, and no other.
[[nodiscard]] Error MarkLastUsed(RouterList& routers, std::string_view name);

// Whether another router of the list signs in at the same address with the same login, and so shares
// the password kept for them in the keyring.
bool SharesPassword(const RouterList& routers, const SavedRouter& router);

// Empty when every entry is valid and no name is taken twice.
[[nodiscard]] Error CheckRouterList(const RouterList& routers);

}  // namespace mirelo::routers
