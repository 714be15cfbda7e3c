#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mirelo/netaddr/address.h"

namespace mirelo::netaddr {

// An IPv4 network: the address with the host bits cleared, and the prefix length.
struct Ipv4Network {
  uint32_t address = 0;
  int length = 0;

  uint32_t Last() const { return length >= 32 ? address : address | (UINT32_MAX >> length); }
  bool Contains(uint32_t other) const { return address <= other && other <= Last(); }
  bool operator==(const Ipv4Network&) const = default;
};

// "192.0.2.1" and "192.0.2.0/24".
std::string DottedIpv4(uint32_t address);
std::string NetworkText(const Ipv4Network& network);

// An address prefix: the network address (host bits cleared) and the prefix length.
class Prefix {
 public:
  Prefix() = default;
  // `bits` must lie between 0 and the address's bit length.
  Prefix(const Address& address, int bits);

  // The prefix as an IPv4 network. An IPv6 prefix has one only when it keeps the whole IPv4-mapped
  // marker (at least 96 bits); its length then counts from the embedded address.
  std::optional<Ipv4Network> AsIpv4Network() const;

 private:
  Address network_;
  int bits_ = 0;
};

// Reads "address/length": the address as ParseAddress reads it, the length in decimal digits and no
// greater than the address's bit length.
std::optional<Prefix> ParsePrefix(std::string_view text);

}  // namespace mirelo::netaddr
