/*
 * Sends signed-in requests through the session's client, under the operation's stop condition, and
 * turns replies into a body or an error. Each call asks the session for the client first, so a
 * cookie cache that cannot be read ends the call before anything is sent.
 */
#include "mirelo/mirelorestapi/common/keenetic_common.h"

namespace mirelo::mirelorestapi {
namespace {

// The HTTP status is not looked at: a 404 with a body counts as success here, and judging it is up
// to the caller.
Result<std::string> BodyOf(http::Reply reply) {
  if (reply.error) return {{}, reply.error};
  if (!reply.Received()) return {{}, Error::New("no response from keenetic api")};
  return {std::move(reply.response.body), {}};
}

}  // namespace

Result<std::string> keeneticCommon::ExecuteGetSubPath(const std::string& path) const {
  Result<http::Client*> client = GetApiClient();
  if (client.error) return {{}, client.error};
  return BodyOf(client.value->Get(path, ctx_.Stop()));
}

Result<std::string> keeneticCommon::ExecutePostSubPath(const std::string& path,
                                                       const nlohmann::ordered_json& body) const {
  Result<http::Client*> client = GetApiClient();
  if (client.error) return {{}, client.error};
  return BodyOf(client.value->PostJson(path, EncodeJsonBody(body), ctx_.Stop()));
}

http::Reply keeneticCommon::ExecutePostOnce(const std::string& path,
                                            const nlohmann::ordered_json& body) const {
  Result<http::Client*> client = GetApiClient();
  // No request exists yet at this point, so NotSent tells the caller that the router cannot have
  // acted.
  if (client.error) return {http::Delivery::NotSent, {}, client.error};
  http::Request request =
      client.value->NewRequest("POST", path, EncodeJsonBody(body), {{"Content-Type", "application/json"}});
  request.stop = ctx_.Stop();
  request.resend = http::ResendRule::NotDelivered;
  return client.value->Send(request);
}

}  // namespace mirelo::mirelorestapi
