/*
 * Sets up one router's HTTP client and manages the session cookie, which lives as a default header
 * on that client. ApiClient fills the header from the cookie cache file when it is absent, and the
 * after-response hook passes responses to authRetryMiddleware together with this session.
 */
#include "mirelo/mirelorestapi/common/router_session.h"

#include "mirelo/mirelorestapi/common/session.h"

namespace mirelo::mirelorestapi {
namespace {

constexpr const char* kCookieHeader = "Cookie";

std::string TrimTrailingSlashes(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

// cookies_ is built from the members, not the parameters, which have been moved from by then; this
// relies on settings_ and folder_ being declared before it. The hook captures this, so the session
// must stay at its address.
RouterSession::RouterSession(config::RouterSettings settings, std::shared_ptr<datafolder::DataFolder> folder,
                             http::ClientOptions options)
    : settings_(std::move(settings)),
      folder_(std::move(folder)),
      cookies_(settings_, folder_),
      client_(options) {
  client_.SetBaseUrl(TrimTrailingSlashes(settings_.URL));
  client_.SetAfterResponse(
      [this](http::Client& client, const http::Request& request, http::Response& response) {
        return session::authRetryMiddleware(*this, client, request, response);
      });
}

Result<http::Client*> RouterSession::ApiClient() {
  // With a header in place the file is not touched; after DropSessionCookie the next call reads it
  // again.
  if (!client_.DefaultHeader(kCookieHeader).empty()) return {&client_, {}};
  Result<std::string> cookie = cookies_.getAuthCookie();
  if (cookie.error) return {nullptr, cookie.error};
  if (!cookie.value.empty()) SetSessionCookie(cookie.value);
  return {&client_, {}};
}

void RouterSession::SetSessionCookie(const std::string& cookie) {
  client_.SetDefaultHeader(kCookieHeader, cookie);
}

void RouterSession::DropSessionCookie() {
  client_.RemoveDefaultHeader(kCookieHeader);
}

}  // namespace mirelo::mirelorestapi
