#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

// Router commands are words separated by spaces, and query paths are segments separated by "/".
// Values that come from outside (interface ids from the page or from a router reply, values from a
// configuration file) must not change either shape.
namespace mirelo::mirelorestapi {

// Success when the value can stand as one word of a router command: not empty, and only ASCII letters,
// digits and ". _ - / :". The error names the value as `what` and quotes its beginning.
Error CheckCommandWord(std::string_view what, std::string_view value);

// The interface id every operation that takes one checks before any request: refused when empty
// ("no interface id given: nothing was sent"; an empty id would send routes without an interface, or
// pick the routes that have none) or when it cannot stand as one command word.
Error CheckInterfaceId(std::string_view interfaceId);

// The value percent-encoded as one path segment: only letters, digits, "-", "_" and "~" stay as they are.
std::string PathSegment(std::string_view value);

}  // namespace mirelo::mirelorestapi
