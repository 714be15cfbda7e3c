/*
 * Signs in to the router by answering its challenge, and renews the session when a request is
 * refused with a 401. performAuth asks GET "/auth": a status from 200 to 202 means that the
 * session still holds, while a 401 brings the realm, challenge and cookie that AnswerChallenge
 * needs. authRetryMiddleware uses the same path for a refused request and then sends that request
 * once more. Auth is the explicit sign-in, which goes on to check the router mode and store the
 * version.
 */
#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "mirelo/crypto/digest.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/common/session.h"
#include "mirelo/mirelorestapimodels/system_mode.h"

namespace mirelo::mirelorestapi {
namespace {

constexpr const char* kAuthPath = "/auth";

bool IsSignedIn(long status) {
  return status >= 200 && status <= 202;
}

// The answer to the router's challenge; the password only ever enters the MD5 digest.
std::string ChallengeAnswer(const config::RouterSettings& settings, const std::string& realm,
                            const std::string& challenge) {
  // Two digests are nested: MD5 over "login:realm:password", written as hex, and then SHA-256 over
  // the challenge followed by that hex text. The order of the parts and the colons must stay, or
  // the digest no longer answers the challenge.
  const std::string credentials = crypto::Md5Hex(settings.Login + ":" + realm + ":" + settings.Password);
  return crypto::Sha256Hex(challenge + credentials);
}

// Keeps the name and value without the attributes: "sid=abc; Path=/" becomes "sid=abc". A missing
// header gives an empty text, and a value without a semicolon is kept whole.
std::string CookieFromSetCookie(const http::Headers& headers) {
  const std::string setCookie = http::FindHeader(headers, "set-cookie").value_or("");
  return setCookie.substr(0, setCookie.find(';'));
}

Error RouterNotAvailable(const http::Reply& reply) {
  return Append(reply.error, Error::Format("keenetic router is not available, status code: {}, status: {}",
                                           reply.response.statusCode, reply.response.status));
}

// Answers a challenge received with a 401 to GET "/auth".
Error AnswerChallenge(RouterSession& router, http::Client& client, const http::Response& refusal,
                      const operation::StopCondition& stop, const Error& firstError) {
  const std::string realm = http::FindHeader(refusal.headers, "x-ndm-realm").value_or("");
  const std::string challenge = http::FindHeader(refusal.headers, "x-ndm-challenge").value_or("");
  const std::string cookie = CookieFromSetCookie(refusal.headers);
  // The cookie is written before the answer is sent, so a failed write ends the sign-in without
  // posting the digest.
  if (Error error = router.Cookies().writeAuthCookie(cookie)) return Append(firstError, error);

  const config::RouterSettings& settings = router.Settings();
  nlohmann::ordered_json body;
  body["login"] = settings.Login;
  body["password"] = ChallengeAnswer(settings, realm, challenge);
  // Must come before the POST, so that the answer travels with the cookie that arrived together
  // with the challenge.
  router.SetSessionCookie(cookie);
  const http::Reply reply = client.PostJson(kAuthPath, EncodeJsonBody(body), stop);
  if (!reply.Received()) return Append(firstError, reply.error);
  if (reply.response.statusCode == 401) {
    return Append(firstError, Error::New("can't authorize in keenetic. Verify your login and password"));
  }
  return {};
}

}  // namespace

namespace session {

Error performAuth(RouterSession& router, http::Client& client, const operation::StopCondition& stop) {
  const http::Reply reply = client.Get(kAuthPath, stop);
  // A request that never went out returns its own error, with no status to add. One that was sent
  // but not answered goes on to RouterNotAvailable.
  if (!reply.Sent()) return reply.error;
  if (reply.Received() && IsSignedIn(reply.response.statusCode)) return {};
  if (reply.Received() && reply.response.statusCode == 401) {
    return AnswerChallenge(router, client, reply.response, stop, reply.error);
  }
  return RouterNotAvailable(reply);
}

// The result is passed through response: a reply to the repeated request replaces the 401 in
// place. When the sign-in or the repeat fails, the error is returned and response still holds the
// 401.
Error authRetryMiddleware(RouterSession& router, http::Client& client, const http::Request& request,
                          http::Response& response) {
  // The sign-in handles its own refusals, and a repeated request is never renewed twice: a router that
  // refuses even a fresh session gets its reply passed on as it is.
  if (response.statusCode != 401 || request.path == kAuthPath || request.repeated) return {};

  // Dropped first, because the refused cookie would otherwise go out again as a default header
  // with the GET that performAuth begins with.
  router.DropSessionCookie();
  if (Error error = performAuth(router, client, request.stop)) return error;

  http::Request repeat = request;
  repeat.repeated = true;
  // The copied request may still carry the refused cookie among its own headers; it is erased so
  // that the client's present cookie takes its place instead of standing beside it.
  std::erase_if(repeat.headers, [](const http::Header& header) { return header.name == "Cookie"; });
  repeat.headers.push_back({"Cookie", client.DefaultHeader("Cookie")});
  http::Reply repeated = client.Send(repeat);
  if (repeated.error) return repeated.error;
  if (repeated.Received()) response = std::move(repeated.response);
  return {};
}

}  // namespace session

// Both modes must be "router", so an active "router" with another mode selected fails too. The
// modes are returned even with the error, for a caller that wants to show them.
Result<keeneticCommon::RouterMode> keeneticCommon::CheckRouterMode() const {
  auto mode = ExecuteGetDecoded<mirelorestapimodels::SystemMode>("/rci/show/system/mode");
  if (mode.error) return {{}, mode.error};
  RouterMode result{mode.value.Active, mode.value.Selected};
  if (result.active == "router" && result.selected == "router") return {result, {}};
  return {
      result,
      Error::Format("router is not in router mode (active: {}, selected: {}). Only router mode is supported",
                    result.active, result.selected)};
}

Result<mirelorestapimodels::Version> keeneticCommon::Version() const {
  return ExecuteGetDecoded<mirelorestapimodels::Version>("/rci/show/version");
}

Error keeneticCommon::Auth() const {
  Error error = ctx_.RunStep({.kind = operation::StepKind::SignIn}, [this] {
    Result<http::Client*> client = GetApiClient();
    if (client.error) return client.error;
    return session::performAuth(session_, *client.value, ctx_.Stop());
  });
  if (error) return error;
  // Checked before the version is fetched, so a router in another mode is refused before its model
  // is reported or its version stored.
  if (Error modeError = CheckRouterMode().error) return modeError;
  Result<mirelorestapimodels::Version> version = Version();
  if (version.error) return version.error;

  ctx_.Report({.kind = operation::NoteKind::RouterModel, .text = version.value.Model});
  ctx_.Report({.kind = operation::NoteKind::OsVersion, .text = version.value.Title});
  session_.Cache().UpdateRuntime(
      [&](config::Runtime& runtime) { runtime.RouterInfo.Version = version.value; });
  return {};
}

}  // namespace mirelo::mirelorestapi
