/*
 * Gathers what one call needs on its router and holds it until the call object dies. The members
 * are initialized in their declaration order, which matters: the turn is locked before the stop is
 * begun and the session fetched. Destruction runs backwards, so the stop is ended while the turn
 * is still held.
 */
#include "app/router_call.h"

namespace mireloui {

RouterCall::RouterCall(std::shared_ptr<RouterSlot> router, const Options& options)
    : router_(std::move(router)),
      turn_(router_->Turn()),
      running_(router_->RouteJobs().Begin(options.programStop, options.kind == OperationKind::Route)),
      page_(router_->Key(), options.postEvent),
      ctx_(progress_,
           mirelo::operation::StopCondition(running_.Token(), options.programCut,
                                            mirelo::operation::StopCondition::Clock::time_point::max())),
      session_(router_->Sessions().Get()) {
  progress_.Attach(options.console);
  progress_.Attach(&page_);
}

mirelo::Error RouterCall::HoldAgainstOtherPrograms(std::chrono::milliseconds wait) {
  mirelo::Result<mirelo::router::RouterLock> lock =
      mirelo::router::RouterLock::Acquire(session_->Folder(), session_->Settings(), wait, ctx_.Stop());
  if (lock.error) return mirelo::Error::Wrap("роутер занят другой программой", lock.error);
  // Kept as a member, so the lock lasts as long as the call.
  held_ = std::move(lock.value);
  return {};
}

}  // namespace mireloui
