/*
 * Checks that the process-wide routing table is handed back only under the password it was stored
 * with, and that an empty table differs from none. Cache and settings outlive a test, so the
 * fixture sets the settings before each one and clears both after it.
 */
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelocache/ip_route_cache.h"

namespace mirelo::mirelocache {
namespace {

class IpRouteCacheTest : public ::testing::Test {
 protected:
  void SetUp() override { config::Settings() = {"http://127.0.0.1:1", "admin", "one", "", false}; }
  void TearDown() override {
    SetRciShowIpRoute(nullptr);
    config::Settings() = {};
  }
};

TEST_F(IpRouteCacheTest, AStoredTableBelongsToTheSettingsItWasFetchedUnder) {
  const auto table = std::make_shared<const RoutingTable>(RoutingTable{{"10.0.0.0/8", "Wireguard0"}});
  SetRciShowIpRoute(table);
  EXPECT_EQ(GetRciShowIpRoute(), table);

  config::Settings().Password = "two";
  // A changed password hides the table without dropping it: back at "one", the same pointer comes
  // out.
  EXPECT_EQ(GetRciShowIpRoute(), nullptr);
  config::Settings().Password = "one";
  EXPECT_EQ(GetRciShowIpRoute(), table);
}

TEST_F(IpRouteCacheTest, TheNullListIsNothingStoredButAnEmptyTableIsATable) {
  SetRciShowIpRoute(nullptr);
  EXPECT_EQ(GetRciShowIpRoute(), nullptr);
  SetRciShowIpRoute(std::make_shared<const RoutingTable>());
  ASSERT_NE(GetRciShowIpRoute(), nullptr);
  EXPECT_TRUE(GetRciShowIpRoute()->empty());
}

}  // namespace
}  // namespace mirelo::mirelocache
