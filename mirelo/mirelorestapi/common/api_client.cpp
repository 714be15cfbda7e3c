/*
 * Hands out the one HTTP client of the process, set up with the current base URL and a session
 * cookie, and runs plain GET and POST requests through it. GetApiClient prepares the client again
 * for each of these requests, so changed settings take effect on the next one. The cookie and the
 * settings it belongs to are shared state, which is why a cookie has to be set through
 * SetSessionCookie: one set directly would be taken for another router's and removed.
 */
#include <mutex>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/common/session.h"

namespace mirelo::mirelorestapi {
namespace {

constexpr const char* kCookieHeader = "Cookie";

http::Client& ProcessClient() {
  static http::Client client{http::ClientOptions{}};
  static std::once_flag hookInstalled;
  // call_once installs the hook a single time even when several threads make their first request
  // together, and the others wait until it is in place.
  std::call_once(hookInstalled, [] { client.SetAfterResponse(session::authRetryMiddleware); });
  return client;
}

// The settings the client's session cookie was loaded or set for: a cookie is never sent to
// another router, or under another login.
std::mutex cookieOwnerMutex;
std::string cookieOwner;

// Request paths such as "/rci/" bring their own leading slash, so "host//" is cut to "host".
std::string TrimTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

namespace session {

// Header and owner change under one lock; otherwise GetApiClient could meet the new cookie with
// the old owner and remove it.
void SetSessionCookie(http::Client& client, const std::string& cookie) {
  std::lock_guard lock(cookieOwnerMutex);
  client.SetDefaultHeader(kCookieHeader, cookie);
  cookieOwner = config::SettingsIdentity();
}

void DropSessionCookie(http::Client& client) {
  std::lock_guard lock(cookieOwnerMutex);
  client.RemoveDefaultHeader(kCookieHeader);
  cookieOwner.clear();
}

}  // namespace session

Result<http::Client*> keeneticCommon::GetApiClient() const {
  http::Client& client = ProcessClient();
  client.SetBaseUrl(TrimTrailingSlashes(config::Settings().URL));
  {
    std::lock_guard lock(cookieOwnerMutex);
    if (cookieOwner != config::SettingsIdentity()) client.RemoveDefaultHeader(kCookieHeader);
  }
  if (!client.DefaultHeader(kCookieHeader).empty()) return {&client, {}};

  Result<std::string> cookie = getAuthCookie();
  if (cookie.error) return {nullptr, cookie.error};
  // An empty cookie is not an error: the request goes out without one, and a 401 to it is left to
  // authRetryMiddleware, which signs in.
  if (!cookie.value.empty()) session::SetSessionCookie(client, cookie.value);
  return {&client, {}};
}

namespace {

// The status code is not looked at here, so the body of an error reply such as a 404 comes back as
// a success and telling it apart is left to the caller.
Result<std::string> BodyOf(http::Reply reply) {
  if (reply.error) return {{}, reply.error};
  if (!reply.response) return {{}, Error::New("no response from keenetic api")};
  return {std::move(reply.response->body), {}};
}

}  // namespace

Result<std::string> keeneticCommon::ExecuteGetSubPath(const std::string& path) const {
  Result<http::Client*> client = GetApiClient();
  if (client.error) return {{}, client.error};
  return BodyOf(client.value->Get(path));
}

Result<std::string> keeneticCommon::ExecutePostSubPath(const std::string& path,
                                                       const nlohmann::ordered_json& body) const {
  Result<http::Client*> client = GetApiClient();
  if (client.error) return {{}, client.error};
  return BodyOf(client.value->PostJson(path, EncodeJsonBody(body)));
}

const keeneticCommon& KeeneticCommon() {
  static const keeneticCommon instance;
  return instance;
}

}  // namespace mirelo::mirelorestapi
