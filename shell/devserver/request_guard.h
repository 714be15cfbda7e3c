#pragma once

#include <set>
#include <string>

#include "shell/devserver/listen_address.h"

namespace mireloui::shell::devserver {

// Who may use the web mode. Any page in the user's browser can send requests to a loopback port, so
// requests must name this server in their Host header (no DNS rebinding), calls must come from the
// server's own origin when the browser says where they come from, and every call carries the token.
class RequestGuard {
 public:
  RequestGuard(const ListenAddress& listen, int port, std::string token);

  bool HostAllowed(const std::string& hostHeader) const;
  bool OriginAllowed(const std::string& origin) const;
  bool TokenMatches(const std::string& token) const;

 private:
  std::set<std::string> hosts_;  // "host:port" forms, lower case
  std::string token_;
};

}  // namespace mireloui::shell::devserver
