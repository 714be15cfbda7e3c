#pragma once

#include <vector>

#include "mirelo/netaddr/prefix.h"

namespace mirelo::netaddr {

// The same networks without duplicates and without those contained in another one, sorted by
// address. Covers exactly the addresses the input covers.
std::vector<Ipv4Network> DropContained(std::vector<Ipv4Network> networks);

// The fewest networks that cover exactly the addresses the input covers: contained networks dropped,
// and two sibling halves merged into their parent, repeatedly, but never into 0.0.0.0/0. Never
// widens: a parent replaces its halves only when both are present. Sorted by address.
std::vector<Ipv4Network> AggregateExact(std::vector<Ipv4Network> networks);

}  // namespace mirelo::netaddr
