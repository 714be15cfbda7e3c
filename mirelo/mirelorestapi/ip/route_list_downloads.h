#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// Route lists downloaded once for several jobs that list the same addresses, such as the routers of
// one plan: the first job to ask downloads, the others wait for it and take its text or its error.
// Safe to use from jobs running at the same time.
class RouteListDownloads {
 public:
  [[nodiscard]] Result<std::string> Fetch(const std::string& url, const operation::OperationContext& ctx);

 private:
  struct Download;

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<Download>> downloads_;
};

}  // namespace mirelo::mirelorestapi
