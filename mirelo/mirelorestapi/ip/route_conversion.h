#pragma once

#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/netaddr/prefix.h"

namespace mirelo::mirelorestapi {

// The prefix length of a dotted mask: 24 for 255.255.255.0. A mask that is not a run of ones followed
// by zeros, and an IPv6 address that is not IPv4-mapped, give 0 without an error; a text that is not
// an address fails with "invalid IP".
Result<int> maskToCIDR(std::string_view mask);

// The network a route line denotes: its network text with the mask's prefix length ("%v/%d" read as a
// prefix), host bits cleared. Fails with the mask's error, or with "invalid CIDR address: …" naming
// that prefix text when the network text is not an address.
Result<netaddr::Prefix> ConvertRouteLine(std::string_view network, std::string_view mask);

}  // namespace mirelo::mirelorestapi
