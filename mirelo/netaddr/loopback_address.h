#pragma once

#include <string>
#include <string_view>

#include "mirelo/errors/error.h"

namespace mirelo::netaddr {

// A HOST:PORT on this machine only: where the web mode and the router simulator listen.
struct LoopbackAddress {
  std::string host;      // as written, without brackets: "127.0.0.1", "localhost", "::1"
  std::string bindHost;  // the address the socket binds to ("localhost" binds 127.0.0.1)
  int port = 0;          // 0 asks for a free port

  // The host as it appears in a URL or a Host header: IPv6 addresses in brackets.
  static std::string UrlHost(const std::string& host);
};

// Host names compare without regard to letter case; this is the form they are compared in.
std::string LowercaseHost(std::string_view host);

// Reads HOST:PORT ("127.0.0.1:8080", "localhost:0", "[::1]:8080", "::1:8080"). Refuses any host that
// is not a loopback address, and ports outside 0–65535.
Result<LoopbackAddress> ParseLoopbackAddress(std::string_view text);

}  // namespace mirelo::netaddr
