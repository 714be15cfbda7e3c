#include "mirelo/netaddr/prefix_trie.h"

#include <algorithm>
#include <bit>
#include <span>

namespace mirelo::netaddr {
namespace {

uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

// Appends the subtree over `networks` (two prefixes part at most 32 times, so the recursion is
// shallow) and returns the index of its root.
uint32_t AppendSubtree(std::span<const Ipv4Network> networks, std::vector<PrefixTrieNode>& nodes) {
  if (networks.size() == 1) {
    const Ipv4Network& network = networks.front();
    nodes.push_back({.prefix = network, .coveredAddresses = uint64_t{1} << (32 - network.length)});
    return static_cast<uint32_t>(nodes.size() - 1);
  }
  // Disjoint networks start at distinct addresses; the first and the last share what all share.
  const int shared = std::countl_zero(networks.front().address ^ networks.back().address);
  const uint32_t nextBit = uint32_t{1} << (31 - shared);
  const auto split = std::partition_point(networks.begin(), networks.end(),
                                          [&](const Ipv4Network& n) { return (n.address & nextBit) == 0; });
  const auto lowerCount = static_cast<std::size_t>(split - networks.begin());
  const uint32_t lower = AppendSubtree(networks.first(lowerCount), nodes);
  const uint32_t upper = AppendSubtree(networks.subspan(lowerCount), nodes);
  nodes.push_back({.prefix = {networks.front().address & MaskOf(shared), shared},
                   .lower = lower,
                   .upper = upper,
                   .networks = nodes[lower].networks + nodes[upper].networks,
                   .coveredAddresses = nodes[lower].coveredAddresses + nodes[upper].coveredAddresses});
  return static_cast<uint32_t>(nodes.size() - 1);
}

}  // namespace

std::vector<PrefixTrieNode> BuildPrefixTrie(const std::vector<Ipv4Network>& sortedDisjoint) {
  std::vector<PrefixTrieNode> nodes;
  if (sortedDisjoint.empty()) return nodes;
  nodes.reserve(2 * sortedDisjoint.size() - 1);
  AppendSubtree(sortedDisjoint, nodes);
  return nodes;
}

}  // namespace mirelo::netaddr
