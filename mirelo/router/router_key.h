#pragma once

#include <string>
#include <string_view>

namespace mirelo::router {

// Which router an address means, for keeping the programs' work on one router apart: the host name
// or address alone, lower-cased. Scheme, user, port and path go, so "http://x", "https://x/" and
// "HTTP://X:80" are one router; an IPv6 address keeps its brackets. A text without a scheme is read
// as a host, the way the HTTP client reads it.
std::string RouterKey(std::string_view url);

}  // namespace mirelo::router
