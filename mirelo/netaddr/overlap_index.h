#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "mirelo/netaddr/prefix.h"

namespace mirelo::netaddr {

// Answers "which is the first of these networks, in their given order, that overlaps that network?"
// in logarithmic time, after a build in O(m log m) for m networks.
//
// Two prefixes overlap exactly when one holds the other's first address. So the networks that overlap
// a network N are those that start inside N, a run of the networks sorted by address, whose first
// position a range-minimum tree answers, and those that hold N's first address. The latter form a
// chain of nested networks (at most 33 long, one per length) around it, and each network keeps the
// first position along its chain of enclosing networks.
class OverlapIndex {
 public:
  explicit OverlapIndex(const std::vector<Ipv4Network>& networks);

  // The position, in the order given, of the first network that overlaps `network`; none when none
  // does.
  std::optional<std::size_t> FirstOverlapping(const Ipv4Network& network) const;

 private:
  static constexpr uint32_t kNone = UINT32_MAX;

  struct Entry {
    Ipv4Network network;
    uint32_t position = 0;    // in the order given
    uint32_t parent = kNone;  // the nearest enclosing entry
    uint32_t chainFirst = 0;  // the first position among this entry and the entries around it
  };

  uint32_t FirstStartingWithin(const Ipv4Network& network) const;
  uint32_t FirstHolding(uint32_t address) const;

  std::vector<Entry> entries_;    // by address, the shorter (outer) network first; no repeats
  std::vector<uint32_t> minima_;  // the range-minimum tree over the entries' positions, leaves last
};

}  // namespace mirelo::netaddr
