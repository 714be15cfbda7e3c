#pragma once

#include <memory>
#include <mutex>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/common/router_session.h"

namespace mirelo::mirelorestapi {

// The router session of a program that works with one router at a time. Asking for other settings
// replaces the session (its cookie and stored lists are never used again); asking for the same ones
// keeps it. Before the first request it is a session of empty settings. Every session keeps its
// cookie file in the one data folder given here.
class CurrentSession {
 public:
  explicit CurrentSession(std::shared_ptr<datafolder::DataFolder> folder)
      : folder_(std::move(folder)),
        current_(std::make_shared<RouterSession>(config::RouterSettings{}, folder_)) {}

  // The session for these settings, made now when they differ from the current one's.
  std::shared_ptr<RouterSession> Use(const config::RouterSettings& settings);
  std::shared_ptr<RouterSession> Get() const;

 private:
  const std::shared_ptr<datafolder::DataFolder> folder_;
  mutable std::mutex mutex_;
  std::shared_ptr<RouterSession> current_;
};

}  // namespace mirelo::mirelorestapi
