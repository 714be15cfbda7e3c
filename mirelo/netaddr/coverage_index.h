#pragma once

#include <vector>

#include "mirelo/netaddr/prefix.h"

namespace mirelo::netaddr {

// Answers "does one of these networks contain that whole network?" in one binary search.
//
// Two prefixes are either disjoint or nested, so a network is contained in some indexed network
// exactly when the outermost indexed network around its address is no longer than it. The index keeps
// only those outermost networks, sorted by address, which also makes it small.
class CoverageIndex {
 public:
  explicit CoverageIndex(std::vector<Ipv4Network> networks);

  // True when an indexed network is no longer than `network` and contains its address.
  bool Covers(const Ipv4Network& network) const;
  // The same for any prefix; an IPv6 prefix that has no IPv4 form is never covered.
  bool Covers(const Prefix& prefix) const;

 private:
  std::vector<Ipv4Network> outermost_;
};

}  // namespace mirelo::netaddr
