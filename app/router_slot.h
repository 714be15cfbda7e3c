#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "app/route_job_stop.h"
#include "mirelo/mirelorestapi/common/current_session.h"

namespace mireloui {

// One router as App works with it, known by its key (mirelo::router::RouterKey): the session of the
// settings last given for it, its turn (the program's operations on it run one at a time) and the
// page's stop button for its running route operation. Every call that works on the router shares it
// for as long as the call runs.
class RouterSlot {
 public:
  RouterSlot(std::string key, std::shared_ptr<mirelo::datafolder::DataFolder> folder)
      : key_(std::move(key)), sessions_(std::move(folder)) {}
  RouterSlot(const RouterSlot&) = delete;
  RouterSlot& operator=(const RouterSlot&) = delete;

  const std::string& Key() const { return key_; }
  mirelo::mirelorestapi::CurrentSession& Sessions() { return sessions_; }
  std::mutex& Turn() { return turn_; }
  RouteJobStop& RouteJobs() { return routeJobs_; }

 private:
  const std::string key_;
  mirelo::mirelorestapi::CurrentSession sessions_;
  std::mutex turn_;
  RouteJobStop routeJobs_;
};

}  // namespace mireloui
