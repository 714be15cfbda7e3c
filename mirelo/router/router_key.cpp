#include "mirelo/router/router_key.h"

#include <algorithm>

namespace mirelo::router {
namespace {

// The authority of the address: after "scheme://", before the path, query or fragment.
std::string_view Authority(std::string_view url) {
  if (const std::size_t scheme = url.find("://"); scheme != std::string_view::npos)
    url.remove_prefix(scheme + 3);
  return url.substr(0, url.find_first_of("/?#"));
}

// The host of an authority: after any "user@", before any ":port"; brackets and all for IPv6.
std::string_view Host(std::string_view authority) {
  if (const std::size_t user = authority.rfind('@'); user != std::string_view::npos)
    authority.remove_prefix(user + 1);
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  return authority.substr(0, authority.find(':'));
}

char AsciiLower(char character) {
  return character >= 'A' && character <= 'Z' ? static_cast<char>(character - 'A' + 'a') : character;
}

}  // namespace

std::string RouterKey(std::string_view url) {
  std::string key(Host(Authority(url)));
  std::transform(key.begin(), key.end(), key.begin(), AsciiLower);
  return key;
}

}  // namespace mirelo::router
