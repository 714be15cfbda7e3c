#pragma once

#include <string>
#include <string_view>

namespace mirelo::router {

// Which router an address means, for keeping the programs' work on one router apart: the host name
// or address, lower-cased, and the port, the scheme's own when the address names none ("host:port").
// User, path, query and fragment go, so "http://x", "HTTP://X:80/" and "x" are one router, while
// "http://x:8080" and "https://x" are others. An IPv6 address keeps its brackets. A text without a
// scheme is read as http, the way the HTTP client reads it.
std::string RouterKey(std::string_view url);

}  // namespace mirelo::router
