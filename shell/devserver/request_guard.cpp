#include "shell/devserver/request_guard.h"

#include <fmt/format.h>

#include "shell/devserver/random_token.h"

namespace mireloui::shell::devserver {

RequestGuard::RequestGuard(const ListenAddress& listen, int port, std::string token)
    : token_(std::move(token)) {
  const std::string portSuffix = fmt::format(":{}", port);
  for (const std::string& host : {listen.host, listen.bindHost, std::string("localhost")}) {
    hosts_.insert(LowercaseHost(ListenAddress::UrlHost(host)) + portSuffix);
  }
}

bool RequestGuard::HostAllowed(const std::string& hostHeader) const {
  return hosts_.contains(LowercaseHost(hostHeader));
}

bool RequestGuard::OriginAllowed(const std::string& origin) const {
  const std::string lower = LowercaseHost(origin);
  return lower.starts_with("http://") && hosts_.contains(lower.substr(7));
}

bool RequestGuard::TokenMatches(const std::string& token) const {
  return SameSecret(token, token_);
}

}  // namespace mireloui::shell::devserver
