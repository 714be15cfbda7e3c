#pragma once

#include <chrono>

#include "mirelo/config/router_settings.h"
#include "mirelo/datafolder/data_folder.h"
#include "mirelo/errors/error.h"
#include "mirelo/operation/stop_condition.h"
#include "mirelo/platform/file_lock.h"

namespace mirelo::router {

// Keeps programs from working one router at the same time (the window, the web mode, mirelo, or two
// runs of any): an exclusive lock on a file in the data folder named by the router's key
// (RouterKey), held while the object lives. The system lets go of it when the process ends, however
// it ends. Calls inside one program queue before they get here.
class RouterLock {
 public:
  RouterLock() = default;

  // Waits at most `wait` for another program to let the router go; gives up early when the stop
  // says so. The error names the router and says that another program holds it.
  [[nodiscard]] static Result<RouterLock> Acquire(datafolder::DataFolder& folder,
                                                  const config::RouterSettings& settings,
                                                  std::chrono::milliseconds wait,
                                                  const operation::StopCondition& stop);

 private:
  explicit RouterLock(platform::FileLock lock) : lock_(std::move(lock)) {}

  platform::FileLock lock_;
};

}  // namespace mirelo::router
