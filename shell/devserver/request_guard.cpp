#include "shell/devserver/request_guard.h"

namespace mireloui::shell::devserver {

RequestGuard::RequestGuard(const ListenAddress& listen, int port, std::string token)
    : token_(std::move(token)) {
  const std::string portSuffix = ":" + std::to_string(port);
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
  // Compares every byte whatever the first difference, so timing tells nothing about the token.
  if (token.size() != token_.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token.size(); ++i) {
    difference |= static_cast<unsigned char>(token[i] ^ token_[i]);
  }
  return difference == 0;
}

}  // namespace mireloui::shell::devserver
