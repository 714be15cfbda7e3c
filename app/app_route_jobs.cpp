// The route-job methods of App: preview, add and sync over whole lists, and the stop button.
#include "app/app.h"

namespace mireloui {

using mirelo::mirelorestapi::RouteJob;
using mirelo::mirelorestapi::RouteJobOptions;

mirelo::Result<mirelo::mirelorestapi::RoutePreview> App::PreviewRoutes(const std::string& interfaceId,
                                                                       const std::vector<std::string>& sources,
                                                                       bool aggregate) {
  const std::scoped_lock lock(routerOperations_);
  const RouteJobStop::Running running = routeJobs_.Begin(Operation().Stop().Token());
  return RouteJob(Router(), RouteOperation(running)).PreviewAdd(interfaceId, sources, RouteJobOptions{aggregate});
}

mirelo::Result<mirelo::mirelorestapi::SyncPreview> App::PreviewSyncRoutes(const std::string& interfaceId,
                                                                          const std::vector<std::string>& sources,
                                                                          bool aggregate) {
  const std::scoped_lock lock(routerOperations_);
  const RouteJobStop::Running running = routeJobs_.Begin(Operation().Stop().Token());
  return RouteJob(Router(), RouteOperation(running)).PreviewSync(interfaceId, sources, RouteJobOptions{aggregate});
}

mirelo::mirelorestapi::JobReport App::AddRouteList(const std::string& interfaceId,
                                                   const std::vector<std::string>& sources, bool aggregate) {
  const std::scoped_lock lock(routerOperations_);
  const RouteJobStop::Running running = routeJobs_.Begin(Operation().Stop().Token());
  return RouteJob(Router(), RouteOperation(running)).Add(interfaceId, sources, RouteJobOptions{aggregate});
}

mirelo::mirelorestapi::JobReport App::SyncRoutes(const std::string& interfaceId,
                                                 const std::vector<std::string>& sources, bool aggregate) {
  const std::scoped_lock lock(routerOperations_);
  const RouteJobStop::Running running = routeJobs_.Begin(Operation().Stop().Token());
  return RouteJob(Router(), RouteOperation(running)).Sync(interfaceId, sources, RouteJobOptions{aggregate});
}

bool App::StopRouteJob() { return routeJobs_.Stop(); }

}  // namespace mireloui
