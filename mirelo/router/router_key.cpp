#include "mirelo/router/router_key.h"

#include <algorithm>

namespace mirelo::router {
namespace {

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

// The address split where the key needs it; a text without "://" has no scheme.
struct AddressParts {
  std::string_view scheme;
  std::string_view host;
  std::string_view port;
};

AddressParts Split(std::string_view url) {
  AddressParts parts;
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos) {
    parts.scheme = url.substr(0, scheme);
    url.remove_prefix(scheme + 3);
  }
  // The authority: before the path, query or fragment, after any "user@".
  std::string_view authority = url.substr(0, url.find_first_of("/?#"));
  if (const std::size_t user = authority.rfind('@'); user != std::string_view::npos)
    authority.remove_prefix(user + 1);
  // The host: brackets and all for IPv6; the port follows its ':'.
  const std::size_t hostEnd = authority.starts_with('[') ? authority.find(']') : authority.find(':');
  if (hostEnd == std::string_view::npos) {
    parts.host = authority;
    return parts;
  }
  const std::size_t colon = authority.starts_with('[') ? hostEnd + 1 : hostEnd;
  parts.host = authority.substr(0, colon);
  if (colon < authority.size() && authority[colon] == ':') parts.port = authority.substr(colon + 1);
  return parts;
}

}  // namespace

std::string RouterKey(std::string_view url) {
  const AddressParts parts = Split(url);
  if (parts.host.empty()) return "";
  std::string port(parts.port);
  if (port.empty()) port = Lowered(parts.scheme) == "https" ? "443" : "80";
  return Lowered(parts.host) + ":" + port;
}

}  // namespace mirelo::router
