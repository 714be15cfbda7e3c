#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <type_traits>

#include "app/page_progress.h"
#include "app/route_job_stop.h"
#include "app/router_slot.h"
#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapi/ip/route_job.h"
#include "mirelo/operation/context.h"
#include "mirelo/router/router_lock.h"

namespace mireloui {

// Route operations (the route jobs, AddRoutes, DeleteRoutes) also stop on the page's stop button.
enum class OperationKind { Other, Route };

// One call of App on one router, for as long as it lives: the router's turn among the program's
// calls, its stop (the program's, and for a route operation the page's button too) and the program's
// cut, its progress
// (the console, and the page's events naming the router), the router's session as it was when the
// turn came, and, once held, the router against other programs. The router and its session are
// shared, so a session replaced meanwhile stays whole for this call.
class RouterCall {
 public:
  struct Options {
    std::stop_token programStop;
    // The program's end: it cuts even a request that a stop lets finish.
    std::stop_token programCut;
    OperationKind kind = OperationKind::Other;
    mirelo::operation::ProgressSink* console = nullptr;
    std::function<void(const std::string& eventJson)> postEvent;
  };

  RouterCall(std::shared_ptr<RouterSlot> router, const Options& options);
  RouterCall(const RouterCall&) = delete;
  RouterCall& operator=(const RouterCall&) = delete;

  // Waits while another program works with the router: at most `wait`, and no longer than the
  // call's stop allows. The error names the router and that another program holds it.
  [[nodiscard]] mirelo::Error HoldAgainstOtherPrograms(std::chrono::milliseconds wait);

  mirelo::mirelorestapi::RouterSession& Session() const { return *session_; }
  const mirelo::operation::OperationContext& Context() const { return ctx_; }

 private:
  std::shared_ptr<RouterSlot> router_;
  std::scoped_lock<std::mutex> turn_;
  RouteJobStop::Running running_;
  PageProgress page_;
  mirelo::operation::ProgressFanout progress_;
  mirelo::operation::OperationContext ctx_;
  std::shared_ptr<mirelo::mirelorestapi::RouterSession> session_;
  mirelo::router::RouterLock held_;
};

// What a method of App returns when its call never reached the router.
template <typename Outcome>
Outcome FailedOutcome(mirelo::Error error) {
  if constexpr (std::is_same_v<Outcome, mirelo::Error>) {
    return error;
  } else if constexpr (std::is_same_v<Outcome, mirelo::mirelorestapi::JobReport>) {
    return {.error = std::move(error)};
  } else {
    return {{}, std::move(error)};
  }
}

}  // namespace mireloui
