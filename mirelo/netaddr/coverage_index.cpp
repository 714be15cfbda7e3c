#include "mirelo/netaddr/coverage_index.h"

#include <algorithm>

namespace mirelo::netaddr {

CoverageIndex::CoverageIndex(std::vector<Ipv4Network> networks) {
  // By address, and the shorter (outer) network first where two start at the same address: then
  // every network nested in a kept one comes right after it and is dropped.
  std::sort(networks.begin(), networks.end(), [](const Ipv4Network& left, const Ipv4Network& right) {
    return left.address != right.address ? left.address < right.address : left.length < right.length;
  });
  for (const Ipv4Network& network : networks) {
    if (outermost_.empty() || !outermost_.back().Contains(network.address)) outermost_.push_back(network);
  }
  outermost_.shrink_to_fit();
}

bool CoverageIndex::Covers(const Ipv4Network& network) const {
  const auto after = std::upper_bound(
      outermost_.begin(), outermost_.end(), network.address,
      [](uint32_t address, const Ipv4Network& indexed) { return address < indexed.address; });
  if (after == outermost_.begin()) return false;
  const Ipv4Network& around = *(after - 1);
  return around.Contains(network.address) && around.length <= network.length;
}

bool CoverageIndex::Covers(const Prefix& prefix) const {
  const std::optional<Ipv4Network> network = prefix.AsIpv4Network();
  return network && Covers(*network);
}

}  // namespace mirelo::netaddr
