/*
 * Hands out the one current router session under a mutex, as a shared pointer that keeps a
 * replaced session alive for callers still holding it.
 */
#include "mirelo/mirelorestapi/common/current_session.h"

namespace mirelo::mirelorestapi {

std::shared_ptr<RouterSession> CurrentSession::Use(const config::RouterSettings& settings) {
  std::lock_guard lock(mutex_);
  if (current_->Settings() != settings) current_ = std::make_shared<RouterSession>(settings, folder_);
  return current_;
}

std::shared_ptr<RouterSession> CurrentSession::Get() const {
  std::lock_guard lock(mutex_);
  return current_;
}

}  // namespace mirelo::mirelorestapi
