#pragma once

#include "mirelo/errors/error.h"
#include "mirelo/http/client.h"
#include "mirelo/operation/stop_condition.h"

// The sign-in internals of the router session, shared by the session's hook and keeneticCommon.
namespace mirelo::mirelorestapi {
class RouterSession;
}

namespace mirelo::mirelorestapi::session {

// The challenge–response sign-in over the session's client.
[[nodiscard]] Error performAuth(RouterSession& router, http::Client& client,
                                const operation::StopCondition& stop);

// The after-response hook: renews a refused session once and repeats the request.
[[nodiscard]] Error authRetryMiddleware(RouterSession& router, http::Client& client,
                                        const http::Request& request, http::Response& response);

}  // namespace mirelo::mirelorestapi::session
