#include "mirelo/mirelorestapi/ip/route_conversion.h"

#include <bit>

#include "mirelo/text/excerpt.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {

Result<int> maskToCIDR(std::string_view mask) {
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(mask);
  if (!address) return {0, Error::New("invalid IP")};
  const std::optional<uint32_t> bits = address->Ipv4();
  if (!bits) return {0, {}};
  const uint32_t hostBits = ~*bits;
  const bool contiguous = (hostBits & (hostBits + 1)) == 0;
  return {contiguous ? std::popcount(*bits) : 0, {}};
}

Result<netaddr::Prefix> ConvertRouteLine(std::string_view network, std::string_view mask) {
  const Result<int> length = maskToCIDR(mask);
  if (length.error) return {{}, length.error};
  // The prefix text "network/length" would be read with the same address rule, and the length always
  // fits, so only the address can make it fail.
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(network);
  if (!address) {
    return {{},
            Error::New(text::ReplaceInvalidUtf8(
                fmt::format("invalid CIDR address: {}/{}", text::Excerpt(network), length.value)))};
  }
  return {netaddr::Prefix(*address, length.value), {}};
}

}  // namespace mirelo::mirelorestapi
