/*
 * Reads HOST:PORT text and accepts it only for a loopback host. ParseLoopbackAddress splits the
 * text, then checks the port, then the host, and the first step that fails gives the error. On
 * success the result carries both the host as written and the address to bind.
 */
#include "mirelo/netaddr/loopback_address.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "mirelo/netaddr/address.h"

namespace mirelo::netaddr {
namespace {

// The address to bind for a loopback host, or nothing when the host is not one. An IPv4-mapped
// IPv6 address is not a loopback address of either kind.
std::optional<std::string> LoopbackBindHost(const std::string& host) {
  if (LowercaseHost(host) == "localhost") return "127.0.0.1";
  const std::optional<Address> address = ParseAddress(host);
  if (!address) return std::nullopt;
  if (address->IsIpv4()) {
    if ((*address->Ipv4() >> 24) == 127) return host;
  } else if (address == ParseAddress("::1")) {
    // Other spellings, such as "0:0:0:0:0:0:0:1", parse to the same bytes and also bind as "::1".
    return "::1";
  }
  return std::nullopt;
}

// Splits HOST:PORT at the last colon; a bracketed host keeps its inner colons.
bool SplitHostPort(std::string_view text, std::string& host, std::string_view& port) {
  // Taking the last colon lets "::1:8080" split into "::1" and "8080" without brackets.
  const auto colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view hostPart = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (hostPart.starts_with('[')) {
    if (!hostPart.ends_with(']')) return false;
    hostPart = hostPart.substr(1, hostPart.size() - 2);
  }
  host = std::string(hostPart);
  return !host.empty();
}

std::optional<int> ParsePort(std::string_view text) {
  int port = -1;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), port);
  // from_chars stops at the first character that is not part of a number and reads a minus sign,
  // so the end pointer and the range are checked too: "80x" and "-1" are refused.
  if (text.empty() || failure != std::errc() || end != text.data() + text.size() || port < 0 ||
      port > 65535) {
    return std::nullopt;
  }
  return port;
}

}  // namespace

std::string LowercaseHost(std::string_view host) {
  std::string lower(host);
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string LoopbackAddress::UrlHost(const std::string& host) {
  // The host must come without brackets: "::1" becomes "[::1]", and a host with no colon is
  // returned unchanged.
  return host.find(':') == std::string::npos ? host : "[" + host + "]";
}

Result<LoopbackAddress> ParseLoopbackAddress(std::string_view text) {
  std::string host;
  std::string_view portText;
  if (!SplitHostPort(text, host, portText)) return {{}, Error::Format("\"{}\" is not HOST:PORT", text)};
  const std::optional<int> port = ParsePort(portText);
  if (!port) return {{}, Error::Format("\"{}\" is not a port number from 0 to 65535", portText)};
  std::optional<std::string> bindHost = LoopbackBindHost(host);
  if (!bindHost) {
    return {
        {},
        Error::Format("\"{}\" is not a loopback address; only 127.x.y.z, localhost or ::1 are served", host)};
  }
  return {{host, *bindHost, *port}, {}};
}

}  // namespace mirelo::netaddr
