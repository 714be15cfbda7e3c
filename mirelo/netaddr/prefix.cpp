#include "mirelo/netaddr/prefix.h"

#include <fmt/format.h>

namespace mirelo::netaddr {
namespace {

// Decimal digits only, as many as there are; nothing for an empty or oversized text.
std::optional<int> ParseLength(std::string_view text) {
  constexpr int kTooLong = 0xFFFFFF;
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    // Tested at each digit, so value cannot overflow on a long text; the limit that fits the
    // address is applied in ParsePrefix.
    if (value >= kTooLong) return std::nullopt;
  }
  return value;
}

}  // namespace

std::string DottedIpv4(uint32_t address) {
  return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                     address & 0xFF);
}

std::string NetworkText(const Ipv4Network& network) {
  return fmt::format("{}/{}", DottedIpv4(network.address), network.length);
}

Prefix::Prefix(const Address& address, int bits) : network_(address.Masked(bits)), bits_(bits) {}

std::optional<Ipv4Network> Prefix::AsIpv4Network() const {
  constexpr int kMappedMarkerBits = 96;
  const std::optional<uint32_t> ipv4 = network_.Ipv4();
  if (!ipv4) return std::nullopt;
  if (network_.IsIpv4()) return Ipv4Network{*ipv4, bits_};
  if (bits_ < kMappedMarkerBits) return std::nullopt;
  return Ipv4Network{*ipv4, bits_ - kMappedMarkerBits};
}

std::optional<Prefix> ParsePrefix(std::string_view text) {
  const std::size_t slash = text.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::optional<Address> address = ParseAddress(text.substr(0, slash));
  const std::optional<int> length = ParseLength(text.substr(slash + 1));
  if (!address || !length || *length > address->BitLength()) return std::nullopt;
  return Prefix(*address, *length);
}

}  // namespace mirelo::netaddr
