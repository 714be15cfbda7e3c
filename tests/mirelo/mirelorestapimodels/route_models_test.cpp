/*
 * Checks which JSON shapes decode as a list of routes. The static route list takes an array, a
 * single bare object or nothing, while the routing table takes an array or null and keeps these
 * two apart with an optional. A wrong shape or member type has to come back as an error.
 */
#include <gtest/gtest.h>

#include "mirelo/mirelorestapimodels/json_reading.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

namespace mirelo::mirelorestapimodels {
namespace {

// An object with members counts as one route, but {} counts as none, as do [] and null.
TEST(RciIpRouteListTest, ReadsAListABareObjectOrNothing) {
  struct Case {
    const char* body;
    std::size_t routes;
  };
  for (const Case& c : std::vector<Case>{
           {R"([{"network":"10.0.0.0","mask":"255.0.0.0","interface":"W"},{"host":"1.2.3.4"}])", 2},
           {R"({"host":"1.2.3.4","interface":"W","auto":true,"index":1})", 1},
           {"[]", 0},
           {"{}", 0},
           {"null", 0}}) {
    const auto decoded = DecodeJson<RciIpRouteList>(c.body);
    EXPECT_FALSE(decoded.error) << c.body << ": " << decoded.error.Text();
    EXPECT_EQ(decoded.value.Routes.size(), c.routes) << c.body;
  }
  const auto bare = DecodeJson<RciIpRouteList>(R"({"host":"1.2.3.4","interface":"W","auto":true})");
  EXPECT_EQ(bare.value.Routes.at(0).Host, "1.2.3.4");
  EXPECT_TRUE(bare.value.Routes.at(0).Auto);
}

TEST(RciIpRouteListTest, AMemberOfTheWrongTypeFailsTheDecoding) {
  EXPECT_TRUE(DecodeJson<RciIpRouteList>(R"([{"auto":"yes"}])").error);
  EXPECT_TRUE(DecodeJson<RciIpRouteList>(R"("routes")").error);
  EXPECT_TRUE(DecodeJson<RciIpRouteList>("not json").error);
}

// Null leaves Routes without a value and [] gives an empty list, so a caller can tell the two
// apart. The bare object that RciIpRouteList accepts is an error here.
TEST(RciShowIpRouteListTest, NullIsNoTableAndAnEmptyListIsATable) {
  const auto table = DecodeJson<RciShowIpRouteList>(
      R"([{"destination":"0.0.0.0/0","gateway":"1.1.1.1","interface":"PPPoE0","metric":0,"flags":"UG"}])");
  ASSERT_FALSE(table.error) << table.error.Text();
  ASSERT_TRUE(table.value.Routes.has_value());
  EXPECT_EQ(table.value.Routes->at(0).Destination, "0.0.0.0/0");
  EXPECT_EQ(table.value.Routes->at(0).Interface, "PPPoE0");

  EXPECT_FALSE(DecodeJson<RciShowIpRouteList>("null").value.Routes.has_value());
  EXPECT_TRUE(DecodeJson<RciShowIpRouteList>("[]").value.Routes.has_value());
  EXPECT_TRUE(DecodeJson<RciShowIpRouteList>(R"({"destination":"10.0.0.0/8"})").error);
}

}  // namespace
}  // namespace mirelo::mirelorestapimodels
