/*
 * Gives the commands access to the user's saved routers. Each call finds the store's default path
 * afresh and opens the store there, so nothing is cached between calls. A failure to find the path
 * ends the call before the store is touched.
 */
#include "cli/saved_routers.h"

#include "mirelo/routers/router_store.h"

namespace mirelo::cli {
namespace {

Result<std::string> StorePath() {
  Result<std::string> path = routers::RouterStore::DefaultPath();
  if (path.error) return {{}, Error::Wrap("saved routers", path.error)};
  return path;
}

}  // namespace

Result<routers::RouterList> LoadSavedRouters() {
  const Result<std::string> path = StorePath();
  if (path.error) return {{}, path.error};
  return routers::RouterStore(path.value).Load();
}

Error ChangeSavedRouters(const std::function<Error(routers::RouterList&)>& change) {
  const Result<std::string> path = StorePath();
  if (path.error) return path.error;
  return routers::RouterStore(path.value).Change(change);
}

Result<routers::SavedRouter> SavedRouterNamed(const std::string& name) {
  const Result<routers::RouterList> saved = LoadSavedRouters();
  if (saved.error) return {{}, saved.error};
  // The router is copied into the result, because the pointer refers into the list loaded here,
  // which ends with this function.
  if (const routers::SavedRouter* router = routers::FindRouter(saved.value, name)) return {*router, {}};
  return {{},
          Error::Format("no router named \"{}\" is saved: see the saved ones with mirelo routers list (an "
                        "address has \"://\", such as http://192.168.1.1)",
                        name)};
}

}  // namespace mirelo::cli
