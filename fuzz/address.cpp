// Address and prefix reading against the C library's inet_pton: the same texts are accepted, they
// give the same bytes, and a prefix keeps exactly its network bits.
#include <arpa/inet.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/oracle.h"
#include "mirelo/netaddr/prefix.h"

namespace {

using mirelo::fuzz::Require;
using mirelo::netaddr::Address;

std::optional<Address> ParseByInetPton(std::string_view text) {
  if (const std::optional<uint32_t> ipv4 = mirelo::fuzz::Ipv4ByInetPton(text))
    return Address::FromIpv4(*ipv4);
  // c_str() would end the text at an embedded NUL, and inet_pton would then accept "::1" followed
  // by a NUL and more bytes.
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string terminated(text);
  std::array<uint8_t, 16> ipv6{};
  if (inet_pton(AF_INET6, terminated.c_str(), ipv6.data()) == 1) return Address::FromIpv6(ipv6);
  return std::nullopt;
}

// Digits only, at most the address's width; "032" is 32.
std::optional<int> LengthOf(std::string_view text, int width) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // Skips leading zeros but keeps the last digit: "032" starts at 1, and "000", where the search
  // finds nothing, starts at 2 and reads as 0.
  const std::size_t significant = std::min(text.find_first_not_of('0'), text.size() - 1);
  // More than three significant digits exceed any width, and refusing them here keeps std::stoi
  // from throwing on a huge number.
  if (text.size() - significant > 3) return std::nullopt;
  const int length = std::stoi(std::string(text.substr(significant)));
  if (length > width) return std::nullopt;
  return length;
}

void CheckPrefix(std::string_view text) {
  const std::optional<mirelo::netaddr::Prefix> prefix = mirelo::netaddr::ParsePrefix(text);
  const std::size_t slash = text.find('/');
  std::optional<Address> address;
  std::optional<int> length;
  if (slash != std::string_view::npos) {
    address = ParseByInetPton(text.substr(0, slash));
    if (address) length = LengthOf(text.substr(slash + 1), address->BitLength());
  }
  Require(prefix.has_value() == (address && length),
          "a prefix is read exactly when inet_pton reads its address");
  if (!prefix) return;
  // The IPv4 form: a dotted address directly, an IPv4-mapped one when its length keeps the whole marker.
  const std::optional<uint32_t> ipv4 = address->Ipv4();
  // An IPv4-mapped address has 96 bits before its IPv4 part: /104 becomes 8, while /95 becomes -1
  // and has no IPv4 form.
  const int ipv4Length = address->IsIpv4() ? *length : *length - 96;
  const std::optional<mirelo::netaddr::Ipv4Network> network = prefix->AsIpv4Network();
  Require(network.has_value() == (ipv4 && ipv4Length >= 0),
          "a prefix has an IPv4 form when it keeps the marker");
  if (!network) return;
  // Shifting a 32-bit value by 32 is undefined, so length 0 gets its mask directly; length 8
  // shifts by 24 and gives 0xFF000000.
  const uint32_t mask = ipv4Length == 0 ? 0 : UINT32_MAX << (32 - ipv4Length);
  Require(network->length == ipv4Length && network->address == (*ipv4 & mask), "the network keeps its bits");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<Address> ours = mirelo::netaddr::ParseAddress(text);
  const std::optional<Address> theirs = ParseByInetPton(text);
  // Two empty results also compare equal, so this covers refused texts as well as the bytes of
  // accepted ones.
  Require(ours == theirs, "ParseAddress agrees with inet_pton");
  CheckPrefix(text);
  return 0;
}
