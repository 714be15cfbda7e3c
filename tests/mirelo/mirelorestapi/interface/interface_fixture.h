#pragma once

#include <string>

#include "tests/support/router_fixture.h"
#include "tests/support/temp_directory.h"

namespace mirelo::testing {

// Keys and endpoint of tests/data/awg/awg.conf.
inline constexpr const char* kAwgPeerKey = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
inline constexpr const char* kAwgEndpoint = "vpn.example.net:51820";
inline constexpr const char* kAwgAddress = "10.8.0.2";

// A signed-in router simulator, no stored interface list, and a folder for configuration files.
class InterfaceFixture : public RouterFixture {
 protected:
  InterfaceFixture();
  explicit InterfaceFixture(router_sim::Options options);

  static std::string DataFile(const std::string& name);
  std::string WriteConf(const std::string& name, const std::string& content) const;

  // A WireGuard interface of the router whose saved configuration carries the connection of awg.conf.
  static router_sim::Interface AwgConfConnection(int number);

  TempDirectory files_;
};

}  // namespace mirelo::testing
