#pragma once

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
  explicit RouterSlot(std::string key) : key_(std::move(key)) {}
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
