#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace mirelo::netaddr {

// An IPv4 or IPv6 address. Both kinds are held as 16 bytes (IPv4 in its IPv4-mapped form), and
// the kind is remembered so that prefix lengths are counted against the right width.
class Address {
 public:
  static Address FromIpv4(uint32_t value);
  static Address FromIpv6(const std::array<uint8_t, 16>& bytes);

  bool IsIpv4() const { return isIpv4_; }
  int BitLength() const { return isIpv4_ ? 32 : 128; }

  // The 4-byte form: the address itself, or the embedded address of an IPv4-mapped IPv6 address.
  std::optional<uint32_t> Ipv4() const;

  // The address with every bit after the first `bits` cleared.
  Address Masked(int bits) const;

  bool operator==(const Address&) const = default;

 private:
  std::array<uint8_t, 16> bytes_{};
  bool isIpv4_ = false;
};

// Reads dotted-decimal IPv4 (exactly four fields of 0 to 255 without leading zeros) or IPv6 text,
// with an embedded IPv4 tail allowed. A zone ("%eth0") is refused; so is anything else.
std::optional<Address> ParseAddress(std::string_view text);

}  // namespace mirelo::netaddr
