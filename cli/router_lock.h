#pragma once

#include <chrono>
#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/errors/error.h"
#include "mirelo/operation/stop_condition.h"

namespace mirelo::cli {

// Keeps two runs for the same router from overlapping: an exclusive lock on a file in the cookie
// cache folder named by the router's address, held while the object lives. The system releases it
// when the process ends, however it ends.
class RouterLock {
 public:
  RouterLock() = default;
  ~RouterLock();
  RouterLock(RouterLock&& other) noexcept;
  RouterLock& operator=(RouterLock&& other) noexcept;

  // Waits at most `wait` for another run to finish; gives up early when the stop says so.
  [[nodiscard]] static Result<RouterLock> Acquire(const config::RouterSettings& settings,
                                                  std::chrono::milliseconds wait,
                                                  const operation::StopCondition& stop);

 private:
  explicit RouterLock(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
};

}  // namespace mirelo::cli
