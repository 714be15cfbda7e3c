#pragma once

#include <functional>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/routers/router_list.h"

// The user's saved routers as mirelo uses them: `mirelo routers` changes them, `--router NAME`
// reads one.
namespace mirelo::cli {

[[nodiscard]] Result<routers::RouterList> LoadSavedRouters();

// One change of the user's store under its lock (see routers::RouterStore::Change).
[[nodiscard]] Error ChangeSavedRouters(const std::function<Error(routers::RouterList&)>& change);

// The saved router of that name (ignoring case). An unknown name is an error that names it and says
// how to see the saved ones.
[[nodiscard]] Result<routers::SavedRouter> SavedRouterNamed(const std::string& name);

}  // namespace mirelo::cli
