#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/ip/route_job.h"

namespace mirelo::router {

// The route jobs on one interface as the programs run them. A job sends its commands to whatever id
// it is given, so the router is asked first whether it has an interface of that id: a mistyped one
// fails before any list is read or anything is sent. The check is made once, before the object's
// first job (a preview and the sync it shows then cost one check).
class InterfaceRouteJobs {
 public:
  InterfaceRouteJobs(mirelorestapi::RouterSession& session, operation::OperationContext ctx,
                     std::string interfaceId);

  [[nodiscard]] Result<mirelorestapi::RoutePreview> PreviewAdd(const std::vector<std::string>& sources,
                                                               mirelorestapi::RouteJobOptions options) const;
  [[nodiscard]] Result<mirelorestapi::SyncPreview> PreviewSync(const std::vector<std::string>& sources,
                                                               mirelorestapi::RouteJobOptions options) const;
  [[nodiscard]] mirelorestapi::JobReport Add(const std::vector<std::string>& sources,
                                             mirelorestapi::RouteJobOptions options) const;
  [[nodiscard]] mirelorestapi::JobReport Sync(const std::vector<std::string>& sources,
                                              mirelorestapi::RouteJobOptions options) const;

 private:
  [[nodiscard]] Error CheckInterfaceOnce() const;

  mirelorestapi::RouterSession& session_;
  operation::OperationContext ctx_;
  std::string interfaceId_;
  mutable bool checked_ = false;
};

}  // namespace mirelo::router
