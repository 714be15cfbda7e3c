// The route-job methods of App: preview, add and sync over whole lists, and the stop button.
#include "app/app.h"

namespace mireloui {

using mirelo::mirelorestapi::JobReport;
using mirelo::mirelorestapi::RouteJob;
using mirelo::mirelorestapi::RouteJobOptions;

mirelo::Result<mirelo::mirelorestapi::RoutePreview> App::PreviewRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate) {
  return WithRouteJob(
      [&](const RouteJob& job) { return job.PreviewAdd(interfaceId, sources, RouteJobOptions{aggregate}); });
}

mirelo::Result<mirelo::mirelorestapi::SyncPreview> App::PreviewSyncRoutes(
    const std::string& interfaceId, const std::vector<std::string>& sources, bool aggregate) {
  return WithRouteJob(
      [&](const RouteJob& job) { return job.PreviewSync(interfaceId, sources, RouteJobOptions{aggregate}); });
}

JobReport App::AddRouteList(const std::string& interfaceId, const std::vector<std::string>& sources,
                            bool aggregate) {
  return WithRouteJob(
      [&](const RouteJob& job) { return job.Add(interfaceId, sources, RouteJobOptions{aggregate}); });
}

JobReport App::SyncRoutes(const std::string& interfaceId, const std::vector<std::string>& sources,
                          bool aggregate) {
  return WithRouteJob(
      [&](const RouteJob& job) { return job.Sync(interfaceId, sources, RouteJobOptions{aggregate}); });
}

bool App::StopRouteJob() {
  return routeJobs_.Stop();
}

}  // namespace mireloui
