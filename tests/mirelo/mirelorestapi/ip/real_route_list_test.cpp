/*
 * Runs large route lists through the add from a file and checks how the commands are packed into
 * posts. One test adds a list twice to show that the second run finds it covered, the other counts
 * posts and connections for ten thousand routes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"
#include "tests/support/data_file.h"

namespace mirelo::testing {
namespace {

using ::testing::Each;
using ::testing::HasSubstr;
using ::testing::Le;

using RealRouteList = IpFixture;

TEST_F(RealRouteList, APublishedListIsAddedOnceAndThenFullyCovered) {
  const std::string path = DataFile("routes/aws.bat");
  Error error;
  std::string console = Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });
  ASSERT_FALSE(error) << error.Text();
  EXPECT_THAT(console,
              HasSubstr("Adding new 2192 static routes from " + path + " file to Wireguard0 interface"));
  // The 2192 routes are followed by one command that saves the configuration.
  EXPECT_EQ(sim_.Commands().size(), 2193u);
  // At up to 50 commands a post, 2193 commands make 43 full batches and one of 43, with the save
  // in the last.
  EXPECT_EQ(Batches(), 44u);

  // The requests are not cleared in between, so an unchanged count of 44 means that the second run
  // posted nothing.
  console = Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });
  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(console, HasSubstr("No need to add new static routes from " + path + " file"));
  EXPECT_EQ(Batches(), 44u);
}

TEST_F(RealRouteList, TenThousandRoutesGoOutIn201RequestsOverOneConnection) {
  std::string text;
  for (int route = 0; route < 10'000; ++route) {
    text += "route ADD 10." + std::to_string(route / 256) + "." + std::to_string(route % 256) +
            ".0 MASK 255.255.255.0\n";
  }
  Error error;
  Console([&] { error = Ip().AddRoutesFromBatFile(RouteFile(text), kTunnel); });
  ASSERT_FALSE(error) << error.Text();
  const std::vector<std::size_t> sizes = BatchSizes();
  // The routes fill 200 batches of 50, and the save that follows them needs one more.
  EXPECT_EQ(sizes.size(), 201u);
  EXPECT_THAT(sizes, Each(Le(50u)));
  std::set<int> clientPorts;
  // A new connection would normally come from another client port, so a single port in the set
  // shows that the connection was reused.
  for (const auto& request : RequestsTo("POST", "/rci/")) clientPorts.insert(request.remote_port);
  EXPECT_EQ(clientPorts.size(), 1u);
}

}  // namespace
}  // namespace mirelo::testing
