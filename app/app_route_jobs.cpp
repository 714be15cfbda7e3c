// The route-job methods of App: preview, add and sync over whole lists, and the stop button.
#include "app/app.h"
#include "mirelo/router/interface_route_jobs.h"

namespace mireloui {

using mirelo::mirelorestapi::JobReport;
using mirelo::mirelorestapi::RouteJobOptions;
using mirelo::router::InterfaceRouteJobs;

namespace {

// A budget below one route is refused before the router is asked anything.
mirelo::Result<RouteJobOptions> JobOptions(bool aggregate, const RouteJobSettings& settings) {
  RouteJobOptions options{.aggregate = aggregate, .includeGuarded = settings.IncludeGuarded};
  // Without MaxRoutes, options.maxRoutes keeps its own default.
  if (settings.MaxRoutes) {
    // The test has to come before the cast: -1 turned into a size_t would wrap to the largest
    // possible budget. So 0 and -1 are refused, and 1 is the smallest value that passes.
    if (*settings.MaxRoutes < 1)
      return {{}, mirelo::Error::Format("maxRoutes must be 1 or more, not {}", *settings.MaxRoutes)};
    options.maxRoutes = static_cast<std::size_t>(*settings.MaxRoutes);
  }
  return {options, {}};
}

}  // namespace

mirelo::Result<mirelo::mirelorestapi::RoutePreview> App::PreviewRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate,
    const RouteJobSettings& settings) {
  // The options are built outside OnRouteJobs, so a refused budget returns at once instead of
  // first waiting for the router's turn.
  const mirelo::Result<RouteJobOptions> options = JobOptions(aggregate, settings);
  if (options.error) return {{}, options.error};
  return OnRouteJobs(interfaceId,
                     [&](const InterfaceRouteJobs& jobs) { return jobs.PreviewAdd(sources, options.value); });
}

mirelo::Result<mirelo::mirelorestapi::SyncPreview> App::PreviewSyncRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate,
    const RouteJobSettings& settings) {
  // Built by the same helper as in SyncRoutes, so with equal arguments the preview and the real
  // job work under the same limits.
  const mirelo::Result<RouteJobOptions> options = JobOptions(aggregate, settings);
  if (options.error) return {{}, options.error};
  return OnRouteJobs(
      interfaceId, [&](const InterfaceRouteJobs& jobs) { return jobs.PreviewSync(sources, options.value); });
}

JobReport App::AddRouteList(const std::string& interfaceId, const std::vector<std::string>& sources,
                            bool aggregate, const RouteJobSettings& settings) {
  const mirelo::Result<RouteJobOptions> options = JobOptions(aggregate, settings);
  // JobReport carries its own error instead of sitting in a Result, because a stopped or failed
  // job still has applied changes to report. Here nothing has run, so only the error is set.
  if (options.error) return {.error = options.error};
  return OnRouteJobs(interfaceId,
                     [&](const InterfaceRouteJobs& jobs) { return jobs.Add(sources, options.value); });
}

JobReport App::SyncRoutes(const std::string& interfaceId, const std::vector<std::string>& sources,
                          bool aggregate, const RouteJobSettings& settings) {
  const mirelo::Result<RouteJobOptions> options = JobOptions(aggregate, settings);
  if (options.error) return {.error = options.error};
  // OnRouteJobs runs this as a Route operation, the kind that StopRouteJob can stop. The reference
  // captures hold because the work is done before the call returns.
  return OnRouteJobs(interfaceId,
                     [&](const InterfaceRouteJobs& jobs) { return jobs.Sync(sources, options.value); });
}

bool App::StopRouteJob() {
  // Goes straight to the slot. Through OnRouter this call would queue behind the very job it is
  // meant to stop.
  return routers_.Current()->RouteJobs().Stop();
}

bool App::StopRouteJobOn(const std::string& routerUrl) {
  const std::shared_ptr<RouterSlot> router = routers_.Find(routerUrl);
  // An address with no slot gives a null pointer and so false, the same answer as a router with no
  // route job running.
  return router && router->RouteJobs().Stop();
}

}  // namespace mireloui
