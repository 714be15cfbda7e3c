#include "mirelo/netaddr/overlap_index.h"

#include <algorithm>

namespace mirelo::netaddr {

OverlapIndex::OverlapIndex(const std::vector<Ipv4Network>& networks) {
  entries_.reserve(networks.size());
  for (std::size_t i = 0; i < networks.size(); ++i)
    entries_.push_back({.network = networks[i], .position = static_cast<uint32_t>(i)});
  // By address, the outer network first, and a repeat after its first position, which alone stays.
  std::sort(entries_.begin(), entries_.end(), [](const Entry& left, const Entry& right) {
    if (left.network.address != right.network.address) return left.network.address < right.network.address;
    if (left.network.length != right.network.length) return left.network.length < right.network.length;
    return left.position < right.position;
  });
  entries_.erase(
      std::unique(entries_.begin(), entries_.end(),
                  [](const Entry& left, const Entry& right) { return left.network == right.network; }),
      entries_.end());

  // In this order every network comes after the networks around it, so the open ones form a stack.
  std::vector<uint32_t> open;
  for (uint32_t i = 0; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    while (!open.empty() && !entries_[open.back()].network.Contains(entry.network.address)) open.pop_back();
    entry.parent = open.empty() ? kNone : open.back();
    entry.chainFirst =
        entry.parent == kNone ? entry.position : std::min(entry.position, entries_[entry.parent].chainFirst);
    open.push_back(i);
  }

  const std::size_t count = entries_.size();
  minima_.assign(2 * count, kNone);
  for (std::size_t i = 0; i < count; ++i) minima_[count + i] = entries_[i].position;
  for (std::size_t i = count; i-- > 1;) minima_[i] = std::min(minima_[2 * i], minima_[2 * i + 1]);
}

std::optional<std::size_t> OverlapIndex::FirstOverlapping(const Ipv4Network& network) const {
  const uint32_t first = std::min(FirstStartingWithin(network), FirstHolding(network.address));
  if (first == kNone) return std::nullopt;
  return first;
}

// The first position among the entries whose address lies in the network: a run of the sorted entries,
// read off the tree bottom-up.
uint32_t OverlapIndex::FirstStartingWithin(const Ipv4Network& network) const {
  const auto byAddress = [](const Entry& entry, uint32_t address) { return entry.network.address < address; };
  const auto from = std::lower_bound(entries_.begin(), entries_.end(), network.address, byAddress);
  const auto to = std::partition_point(
      from, entries_.end(), [&](const Entry& entry) { return entry.network.address <= network.Last(); });
  const std::size_t count = entries_.size();
  uint32_t first = kNone;
  for (std::size_t low = count + (from - entries_.begin()), high = count + (to - entries_.begin());
       low < high; low /= 2, high /= 2) {
    if (low % 2 == 1) first = std::min(first, minima_[low++]);
    if (high % 2 == 1) first = std::min(first, minima_[--high]);
  }
  return first;
}

// The last entry that starts at or before the address is inside every entry that holds the address,
// so the innermost of those is found by going outwards from it.
uint32_t OverlapIndex::FirstHolding(uint32_t address) const {
  const auto after =
      std::upper_bound(entries_.begin(), entries_.end(), address,
                       [](uint32_t value, const Entry& entry) { return value < entry.network.address; });
  uint32_t at = after == entries_.begin() ? kNone : static_cast<uint32_t>(after - entries_.begin() - 1);
  while (at != kNone && !entries_[at].network.Contains(address)) at = entries_[at].parent;
  return at == kNone ? kNone : entries_[at].chainFirst;
}

}  // namespace mirelo::netaddr
