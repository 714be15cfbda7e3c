#include "mirelo/netaddr/prefix_aggregation.h"

#include <algorithm>

namespace mirelo::netaddr {
namespace {

// The two halves of one parent: the same length, and addresses that differ only in the last bit of
// the prefix, the lower one first. The two halves of the whole address space are not merged: their
// parent is the default route, which would send all traffic, the tunnel's own included, through the
// interface.
bool AreSiblings(const Ipv4Network& lower, const Ipv4Network& upper) {
  if (lower.length <= 1 || lower.length != upper.length) return false;
  const uint32_t halfBit = uint32_t{1} << (32 - lower.length);
  return (lower.address & halfBit) == 0 && (lower.address | halfBit) == upper.address;
}

}  // namespace

std::vector<Ipv4Network> DropContained(std::vector<Ipv4Network> networks) {
  // By address, the shorter (outer) network first where two start together: every network nested in
  // a kept one then comes right after it.
  std::sort(networks.begin(), networks.end(), [](const Ipv4Network& left, const Ipv4Network& right) {
    return left.address != right.address ? left.address < right.address : left.length < right.length;
  });
  std::vector<Ipv4Network> kept;
  kept.reserve(networks.size());
  for (const Ipv4Network& network : networks) {
    if (kept.empty() || !kept.back().Contains(network.address)) kept.push_back(network);
  }
  return kept;
}

std::vector<Ipv4Network> AggregateExact(std::vector<Ipv4Network> networks) {
  // Disjoint and sorted, a network's sibling is either the one kept just before it or one still to
  // come; so merging on a stack, and merging the parent again with what precedes it, reaches the end.
  std::vector<Ipv4Network> merged;
  for (const Ipv4Network& network : DropContained(std::move(networks))) {
    merged.push_back(network);
    while (merged.size() >= 2 && AreSiblings(merged[merged.size() - 2], merged.back())) {
      merged.pop_back();
      merged.back().length -= 1;
    }
  }
  return merged;
}

}  // namespace mirelo::netaddr
