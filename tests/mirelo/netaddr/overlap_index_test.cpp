#include "mirelo/netaddr/overlap_index.h"

#include <gtest/gtest.h>

#include <random>

namespace mirelo::netaddr {
namespace {

constexpr uint32_t kTenNetwork = 0x0A000000;  // 10.0.0.0

std::optional<std::size_t> FirstOverlappingByWalk(const std::vector<Ipv4Network>& networks,
                                                  const Ipv4Network& network) {
  for (std::size_t i = 0; i < networks.size(); ++i) {
    if (networks[i].Contains(network.address) || network.Contains(networks[i].address)) return i;
  }
  return std::nullopt;
}

// Prefixes of 22 to 32 bits inside 10.0.0.0/22: they nest deeply, repeat and lie side by side.
Ipv4Network RandomPrefix(std::mt19937& random) {
  const int length = std::uniform_int_distribution<int>(22, 32)(random);
  const uint32_t offset = std::uniform_int_distribution<uint32_t>(0, 1023)(random);
  return {(kTenNetwork + offset) & (UINT32_MAX << (32 - length)), length};
}

TEST(OverlapIndex, FindsTheFirstOverlappingNetworkAsAWalkOverAllOfThemDoes) {
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Ipv4Network> networks(std::uniform_int_distribution<std::size_t>(0, 40)(random));
    for (Ipv4Network& network : networks) network = RandomPrefix(random);
    const OverlapIndex index(networks);
    for (int query = 0; query < 50; ++query) {
      const Ipv4Network network = RandomPrefix(random);
      EXPECT_EQ(index.FirstOverlapping(network), FirstOverlappingByWalk(networks, network))
          << NetworkText(network) << " in round " << round;
    }
  }
}

// A later network that starts inside the route, an earlier one around it, a repeat and the whole space.
TEST(OverlapIndex, TakesTheEarliestOfTheNetworksAroundAndInside) {
  const std::vector<Ipv4Network> networks{{kTenNetwork + 0x100, 24},
                                          {kTenNetwork, 16},
                                          {kTenNetwork + 0x100, 24},
                                          {kTenNetwork + 0x180, 32},
                                          {0, 0}};
  const OverlapIndex index(networks);
  EXPECT_EQ(index.FirstOverlapping({kTenNetwork + 0x180, 25}), 0u);  // inside the first
  EXPECT_EQ(index.FirstOverlapping({kTenNetwork + 0x200, 24}), 1u);  // inside the second only
  EXPECT_EQ(index.FirstOverlapping({0x0B000000, 8}), 4u);  // 11.0.0.0/8: inside the whole space only
  EXPECT_EQ(OverlapIndex({}).FirstOverlapping({kTenNetwork, 8}), std::nullopt);
  EXPECT_EQ(OverlapIndex({{kTenNetwork, 16}}).FirstOverlapping({kTenNetwork + 0x10000, 16}),
            std::nullopt);  // neighbours
}

}  // namespace
}  // namespace mirelo::netaddr
