#pragma once

#include <string>

#include "mirelo/errors/error.h"
#include "mirelo/http/client.h"

// Internals of the router session shared by the client, the sign-in and its hook.
namespace mirelo::mirelorestapi::session {

// The challenge–response sign-in over the given client.
Error performAuth(http::Client& client);

// The after-response hook: renews a refused session once and repeats the request.
Error authRetryMiddleware(http::Client& client, const http::Request& request, http::Response& response);

// Sets (or, with an empty cookie, drops) the client's session cookie, remembering which router
// settings it belongs to.
void SetSessionCookie(http::Client& client, const std::string& cookie);
void DropSessionCookie(http::Client& client);

}  // namespace mirelo::mirelorestapi::session
