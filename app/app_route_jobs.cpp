// The route-job methods of App: preview, add and sync over whole lists, and the stop button.
#include "app/app.h"
#include "mirelo/router/interface_route_jobs.h"

namespace mireloui {

using mirelo::mirelorestapi::JobReport;
using mirelo::mirelorestapi::RouteJobOptions;
using mirelo::router::InterfaceRouteJobs;

namespace {

RouteJobOptions JobOptions(bool aggregate, const RouteJobSettings& settings) {
  return {.aggregate = aggregate, .includeGuarded = settings.IncludeGuarded};
}

}  // namespace

mirelo::Result<mirelo::mirelorestapi::RoutePreview> App::PreviewRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate,
    const RouteJobSettings& settings) {
  return OnRouteJobs(interfaceId, [&](const InterfaceRouteJobs& jobs) {
    return jobs.PreviewAdd(sources, JobOptions(aggregate, settings));
  });
}

mirelo::Result<mirelo::mirelorestapi::SyncPreview> App::PreviewSyncRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate,
    const RouteJobSettings& settings) {
  return OnRouteJobs(interfaceId, [&](const InterfaceRouteJobs& jobs) {
    return jobs.PreviewSync(sources, JobOptions(aggregate, settings));
  });
}

JobReport App::AddRouteList(const std::string& interfaceId, const std::vector<std::string>& sources,
                            bool aggregate, const RouteJobSettings& settings) {
  return OnRouteJobs(interfaceId, [&](const InterfaceRouteJobs& jobs) {
    return jobs.Add(sources, JobOptions(aggregate, settings));
  });
}

JobReport App::SyncRoutes(const std::string& interfaceId, const std::vector<std::string>& sources,
                          bool aggregate, const RouteJobSettings& settings) {
  return OnRouteJobs(interfaceId, [&](const InterfaceRouteJobs& jobs) {
    return jobs.Sync(sources, JobOptions(aggregate, settings));
  });
}

bool App::StopRouteJob() {
  return routers_.Current()->RouteJobs().Stop();
}

bool App::StopRouteJobOn(const std::string& routerUrl) {
  const std::shared_ptr<RouterSlot> router = routers_.Find(routerUrl);
  return router && router->RouteJobs().Stop();
}

}  // namespace mireloui
