#pragma once

#include <cstdint>
#include <vector>

#include "mirelo/netaddr/prefix.h"

namespace mirelo::netaddr {

// A node of the compressed binary trie over disjoint networks: a leaf is one of the networks, a
// branch is the longest prefix two or more of them share where they part, with one child on each
// side of its next bit.
struct PrefixTrieNode {
  static constexpr uint32_t kNone = UINT32_MAX;

  Ipv4Network prefix;
  uint32_t lower = kNone;  // the child under the prefix's lower half; kNone for a leaf
  uint32_t upper = kNone;
  uint32_t networks = 1;          // the networks under the node
  uint64_t coveredAddresses = 0;  // the addresses those networks hold

  bool IsLeaf() const { return lower == kNone; }
  uint64_t Size() const { return uint64_t{1} << (32 - prefix.length); }
};

// The trie over disjoint networks sorted by address, children before their parent: the root comes
// last. Empty for no networks.
std::vector<PrefixTrieNode> BuildPrefixTrie(const std::vector<Ipv4Network>& sortedDisjoint);

}  // namespace mirelo::netaddr
