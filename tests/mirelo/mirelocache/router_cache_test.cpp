/*
 * Checks that a RouterCache starts without a routing table, returns the very table it was given,
 * and keeps a null pointer apart from a table without routes.
 */
#include "mirelo/mirelocache/router_cache.h"

#include <gtest/gtest.h>

namespace mirelo::mirelocache {
namespace {

TEST(RouterCache, TheNullListIsNothingStoredButAnEmptyTableIsATable) {
  RouterCache cache;
  EXPECT_EQ(cache.Routes(), nullptr);
  const auto table = std::make_shared<const RoutingTable>(RoutingTable{{"10.0.0.0/8", "Wireguard0"}});
  cache.SetRoutes(table);
  EXPECT_EQ(cache.Routes(), table);
  // Storing null clears the table set before.
  cache.SetRoutes(nullptr);
  EXPECT_EQ(cache.Routes(), nullptr);
  cache.SetRoutes(std::make_shared<const RoutingTable>());
  ASSERT_NE(cache.Routes(), nullptr);
  EXPECT_TRUE(cache.Routes()->empty());
}

}  // namespace
}  // namespace mirelo::mirelocache
