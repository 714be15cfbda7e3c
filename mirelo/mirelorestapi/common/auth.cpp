#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "mirelo/config/router_settings.h"
#include "mirelo/crypto/digest.h"
#include "mirelo/mirelocache/runtime_config.h"
#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/mirelorestapi/common/cookie_cache_file.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/common/session.h"
#include "mirelo/mirelorestapimodels/system_mode.h"
#include "mirelo/mirelospinner/wrap_with_spinner.h"

namespace mirelo::mirelorestapi {
namespace {

constexpr const char* kAuthPath = "/auth";

bool IsSignedIn(long status) { return status >= 200 && status <= 202; }

// The answer to the router's challenge; the password only ever enters the MD5 digest.
std::string ChallengeAnswer(const std::string& realm, const std::string& challenge) {
  const config::RouterSettings& settings = config::Settings();
  const std::string credentials = crypto::Md5Hex(settings.Login + ":" + realm + ":" + settings.Password);
  return crypto::Sha256Hex(challenge + credentials);
}

std::string CookieFromSetCookie(const http::Headers& headers) {
  const std::string setCookie = http::FindHeader(headers, "set-cookie").value_or("");
  return setCookie.substr(0, setCookie.find(';'));
}

Error RouterNotAvailable(const http::Reply& reply) {
  const long code = reply.Received() ? reply.response->statusCode : 0;
  const std::string status = reply.Received() ? reply.response->status : "";
  return Append(reply.error,
                Error::Format("keenetic router is not available, status code: {}, status: {}", code, status));
}

// Answers a challenge received with a 401 to GET "/auth".
Error AnswerChallenge(http::Client& client, const http::Response& refusal, const Error& firstError) {
  const std::string realm = http::FindHeader(refusal.headers, "x-ndm-realm").value_or("");
  const std::string challenge = http::FindHeader(refusal.headers, "x-ndm-challenge").value_or("");
  const std::string cookie = CookieFromSetCookie(refusal.headers);
  if (Error error = writeAuthCookie(cookie)) return Append(firstError, error);

  nlohmann::ordered_json body;
  body["login"] = config::Settings().Login;
  body["password"] = ChallengeAnswer(realm, challenge);
  session::SetSessionCookie(client, cookie);
  const http::Reply reply = client.PostJson(kAuthPath, EncodeJsonBody(body));
  if (!reply.Received()) return Append(firstError, reply.error);
  if (reply.response->statusCode == 401) {
    return Append(firstError, Error::New("can't authorize in keenetic. Verify your login and password"));
  }
  return {};
}

}  // namespace

namespace session {

Error performAuth(http::Client& client) {
  const http::Reply reply = client.Get(kAuthPath);
  if (!reply.response) return reply.error;
  if (reply.Received() && IsSignedIn(reply.response->statusCode)) return {};
  if (reply.Received() && reply.response->statusCode == 401) {
    return AnswerChallenge(client, *reply.response, reply.error);
  }
  return RouterNotAvailable(reply);
}

Error authRetryMiddleware(http::Client& client, const http::Request& request, http::Response& response) {
  // The sign-in handles its own refusals, and a repeated request is never renewed twice: a router that
  // refuses even a fresh session gets its reply passed on as it is.
  if (response.statusCode != 401 || request.path == kAuthPath || request.repeated) return {};

  DropSessionCookie(client);
  if (Error error = performAuth(client)) return error;

  http::Request repeat = request;
  repeat.repeated = true;
  std::erase_if(repeat.headers, [](const http::Header& header) { return header.name == "Cookie"; });
  repeat.headers.push_back({"Cookie", client.DefaultHeader("Cookie")});
  http::Reply repeated = client.Send(repeat);
  if (repeated.error) return repeated.error;
  if (repeated.response) response = std::move(*repeated.response);
  return {};
}

}  // namespace session

Result<keeneticCommon::RouterMode> keeneticCommon::CheckRouterMode() const {
  auto mode = ExecuteGetDecoded<mirelorestapimodels::SystemMode>("/rci/show/system/mode");
  if (mode.error) return {{}, mode.error};
  RouterMode result{mode.value.Active, mode.value.Selected};
  if (result.active == "router" && result.selected == "router") return {result, {}};
  return {result, Error::Format("router is not in router mode (active: {}, selected: {}). Only router mode is supported",
                                result.active, result.selected)};
}

Result<mirelorestapimodels::Version> keeneticCommon::Version() const {
  return ExecuteGetDecoded<mirelorestapimodels::Version>("/rci/show/version");
}

Error keeneticCommon::Auth() const {
  const std::string title = fmt::format("Authorizing in {}", mirelolog::Cyan("Keenetic"));
  Error error = mirelospinner::WrapWithSpinner(title, [this] {
    Result<http::Client*> client = GetApiClient();
    if (client.error) return client.error;
    return session::performAuth(*client.value);
  });
  if (error) return error;
  if (Error modeError = CheckRouterMode().error) return modeError;
  Result<mirelorestapimodels::Version> version = Version();
  if (version.error) return version.error;

  mirelolog::InfoSubStepf("{}: {}", mirelolog::Blue("Router"), mirelolog::Cyan(version.value.Model));
  mirelolog::InfoSubStepf("{}: {}", mirelolog::Blue("OS version"), mirelolog::Cyan(version.value.Title));
  mirelocache::UpdateRuntimeConfig([&](config::Runtime& runtime) { runtime.RouterInfo.Version = version.value; });
  return {};
}

}  // namespace mirelo::mirelorestapi
