/*
 * Runs previews and route changes on one interface, each behind the same check of its id. The four
 * public methods call CheckInterfaceOnce first and return its error without starting a job;
 * otherwise they build a RouteJob for that one call and pass the id, sources and options on.
 * Between calls the object remembers just the outcome of a passed check.
 */
#include "mirelo/router/interface_route_jobs.h"

#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/common/command_text.h"

namespace mirelo::router {

using mirelorestapi::JobReport;
using mirelorestapi::RouteJob;
using mirelorestapi::RouteJobOptions;

// The session is held by reference and must outlive this object; the context and the id are its
// own.
InterfaceRouteJobs::InterfaceRouteJobs(mirelorestapi::RouterSession& session, operation::OperationContext ctx,
                                       std::string interfaceId)
    : session_(session), ctx_(std::move(ctx)), interfaceId_(std::move(interfaceId)) {}

// The form of the id is checked before the router is asked, so a malformed id costs no request.
// The flag is a plain bool changed in a const method, so one object must not be used from two
// threads at once.
Error InterfaceRouteJobs::CheckInterfaceOnce() const {
  if (checked_) return {};
  if (Error badId = mirelorestapi::CheckInterfaceId(interfaceId_)) return badId;
  if (Error missing = mirelorestapi::checks(session_, ctx_).CheckInterfaceExists(interfaceId_))
    return missing;
  // Set after both checks have passed: a failure is not remembered, and the next call checks
  // again.
  checked_ = true;
  return {};
}

Result<mirelorestapi::RoutePreview> InterfaceRouteJobs::PreviewAdd(const std::vector<std::string>& sources,
                                                                   RouteJobOptions options) const {
  if (Error missing = CheckInterfaceOnce()) return {{}, missing};
  return RouteJob(session_, ctx_).PreviewAdd(interfaceId_, sources, options);
}

Result<mirelorestapi::SyncPreview> InterfaceRouteJobs::PreviewSync(const std::vector<std::string>& sources,
                                                                   RouteJobOptions options) const {
  if (Error missing = CheckInterfaceOnce()) return {{}, missing};
  return RouteJob(session_, ctx_).PreviewSync(interfaceId_, sources, options);
}

JobReport InterfaceRouteJobs::Add(const std::vector<std::string>& sources, RouteJobOptions options) const {
  // Naming just the error leaves the report's other members at their defaults.
  if (Error missing = CheckInterfaceOnce()) return {.error = missing};
  return RouteJob(session_, ctx_).Add(interfaceId_, sources, options);
}

JobReport InterfaceRouteJobs::Sync(const std::vector<std::string>& sources, RouteJobOptions options) const {
  if (Error missing = CheckInterfaceOnce()) return {.error = missing};
  return RouteJob(session_, ctx_).Sync(interfaceId_, sources, options);
}

}  // namespace mirelo::router
