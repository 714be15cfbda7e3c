#pragma once

#include <string>
#include <vector>

#include "tests/support/router_fixture.h"

namespace mirelo::testing {

inline constexpr const char* kTunnel = "Wireguard0";

// A signed-in router with two tunnels, Wireguard0 and Wireguard1, and no routing table stored yet.
class IpFixture : public RouterFixture {
 protected:
  void SetUp() override;

  // The console output of the function, with every duration replaced by "T".
  static std::string Console(const std::function<void()>& run);
  // A route-list file in a temporary directory with the given content; returns its path.
  std::string RouteFile(const std::string& content) const;
  // How often the routing table was fetched, and how many batches were posted, since the sign-in.
  std::size_t TableFetches() const;
  std::size_t Batches() const;
  // The number of commands in each posted batch, in order.
  void AddNetworkRoute(const std::string& network, const std::string& mask, const std::string& interfaceId);

  TempDirectory files_;
};

}  // namespace mirelo::testing
