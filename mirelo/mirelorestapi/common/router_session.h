#pragma once

#include <memory>
#include <string>

#include "mirelo/config/router_settings.h"
#include "mirelo/errors/error.h"
#include "mirelo/http/client.h"
#include "mirelo/mirelocache/router_cache.h"
#include "mirelo/mirelorestapi/common/batch_pace.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"

namespace mirelo::mirelorestapi {

// One router as seen from this program: its address and credentials, the signed-in HTTP client with
// its session cookie and sign-in hook, the router's cookie cache file, and what was learnt from the
// router (interface list, routing table, version). The caller builds and owns it; services work on
// the session they are given. Sessions for different routers are independent and may be used from
// different threads at the same time.
class RouterSession {
 public:
  // The cookie cache file lives in the data folder, shared by the program's sessions.
  RouterSession(config::RouterSettings settings, std::shared_ptr<datafolder::DataFolder> folder,
                http::ClientOptions options = {});
  RouterSession(const RouterSession&) = delete;
  RouterSession& operator=(const RouterSession&) = delete;

  const config::RouterSettings& Settings() const { return settings_; }

  // The client with the router's base address and the session cookie, loaded from the cookie cache
  // file while the client has none. Fails when that file cannot be read.
  [[nodiscard]] Result<http::Client*> ApiClient();

  // Sets (or, with an empty cookie, drops) the cookie every request carries.
  void SetSessionCookie(const std::string& cookie);
  void DropSessionCookie();

  CookieCache& Cookies() { return cookies_; }
  // The data folder of its cookie file (and of the router's lock file).
  datafolder::DataFolder& Folder() { return *folder_; }
  mirelocache::RouterCache& Cache() { return cache_; }
  // How fast this router takes batches, for time estimates.
  BatchPace& Pace() { return pace_; }

 private:
  const config::RouterSettings settings_;
  const std::shared_ptr<datafolder::DataFolder> folder_;
  CookieCache cookies_;
  mirelocache::RouterCache cache_;
  BatchPace pace_;
  http::Client client_;
};

}  // namespace mirelo::mirelorestapi
