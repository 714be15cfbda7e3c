// routes preview and sync: what a timer runs every night.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;

TEST_F(CliTest, PreviewCountsAndSendsNothing) {
  const std::string list = WriteRouteList(4);
  sim_.AddUserRoute({.network = "10.0.1.0", .mask = "255.255.255.0", .interface = "Wireguard0"});
  sim_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});

  const MireloRun add = Run({"--json", "routes", "preview", "--interface", "Wireguard0", list});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(nlohmann::json::parse(add.out)["newRoutes"], 3);

  const MireloRun sync = Run({"--json", "routes", "preview", "--sync", "--interface", "Wireguard0", list});
  ASSERT_EQ(sync.status, 0) << sync.err;
  const nlohmann::json counts = nlohmann::json::parse(sync.out);
  EXPECT_EQ(counts["toAdd"], 3);
  EXPECT_EQ(counts["toDelete"], 1);
  EXPECT_EQ(counts["unchanged"], 1);
  // Checked after both previews, so it covers the add count and the sync count alike.
  EXPECT_TRUE(sim_.Commands().empty());
}

TEST_F(CliTest, SyncTwiceSendsNothingTheSecondTime) {
  const std::string list = WriteRouteList(60);
  sim_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});
  const MireloRun first = Run({"routes", "sync", "--yes", "--interface", "Wireguard0", list});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "Wireguard0: 60 routes added, 1 deleted\n");
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 60U);

  // Drops the first run's traffic, so that what is recorded from here on belongs to the second run
  // alone. The check on Commands() depends on it too, since the first run did send commands.
  sim_.ClearRequests();
  const MireloRun second = Run({"routes", "sync", "--yes", "--interface", "Wireguard0", list});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_TRUE(sim_.Commands().empty());
  // The second run still has to read the router to compare, so requests are expected. Only reads
  // may appear, except at /auth, where signing in may use another method.
  for (const router_sim::RecordedRequest& request : sim_.Requests()) {
    EXPECT_TRUE(request.method == "GET" || request.path == "/auth") << request.method << " " << request.path;
  }
}

TEST_F(CliTest, SyncWithoutYesOnAPipeIsRefusedAndDeletesNothing) {
  sim_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});
  const MireloRun run = Run({"routes", "sync", "--interface", "Wireguard0", WriteRouteList(2)});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("without --yes"));
  EXPECT_EQ(sim_.UserRoutes().size(), 1U);
  // The refusal comes before any contact with the router, so not even its present routes are read.
  EXPECT_TRUE(sim_.Requests().empty());
}

// 192.168.1.0/24 is the router's home network.
TEST_F(CliTest, RoutesOverTheRoutersNetworksAreLeftOutUnlessIncluded) {
  const std::string list = files_.WriteFile("home.bat",
                                            "route ADD 192.168.1.0 MASK 255.255.255.0 0.0.0.0\n"
                                            "route ADD 10.9.0.0 MASK 255.255.255.0 0.0.0.0\n");
  const MireloRun preview = Run({"routes", "preview", "--interface", "Wireguard0", list});
  ASSERT_EQ(preview.status, 0) << preview.err;
  // Lines, routes, invalid, covered, guarded, new: the list's routes are its covered, guarded and new ones.
  EXPECT_THAT(preview.out, HasSubstr(list + "\t2\t2\t0\t0\t1\t1\t\n"));
  EXPECT_THAT(preview.out, HasSubstr("left out 1 routes over the tunnel's VPN server or the router's own "
                                     "networks (send them with --include-guarded):\n"
                                     "  192.168.1.0/24 overlaps the router network 192.168.1.0/24\n"));

  const MireloRun add = Run({"--json", "routes", "add", "--interface", "Wireguard0", list});
  ASSERT_EQ(add.status, 0) << add.err;
  EXPECT_EQ(nlohmann::json::parse(add.out)["guarded"][0]["route"], "192.168.1.0/24");
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 1U);

  const MireloRun included = Run({"routes", "add", "--include-guarded", "--interface", "Wireguard0", list});
  ASSERT_EQ(included.status, 0) << included.err;
  EXPECT_EQ(included.out, "Wireguard0: 1 routes added, 0 deleted\n");
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 2U);
}

TEST_F(CliTest, MaxRoutesWidensToFitAndPrintsTheCost) {
  const std::string list = files_.WriteFile("pair.bat",
                                            "route ADD 8.8.0.0 MASK 255.255.255.0 0.0.0.0\n"
                                            "route ADD 8.8.2.0 MASK 255.255.255.0 0.0.0.0\n");
  const MireloRun preview =
      Run({"routes", "preview", "--max-routes", "1", "--interface", "Wireguard0", list});
  ASSERT_EQ(preview.status, 0) << preview.err;
  EXPECT_THAT(preview.out,
              HasSubstr("at most 1 routes: 2 routes become 1, adding 512 addresses no list holds "
                        "(100.00% of the 512 listed)\n  8.8.0.0/22 adds 512\n"));
  const MireloRun add =
      Run({"--json", "routes", "add", "--max-routes", "1", "--interface", "Wireguard0", list});
  ASSERT_EQ(add.status, 0) << add.err;
  ASSERT_EQ(sim_.SavedUserRoutes().size(), 1U);
  // The mask of a /22, the same network the preview announced.
  EXPECT_EQ(sim_.SavedUserRoutes().front().mask, "255.255.252.0");
  EXPECT_NE(Run({"routes", "add", "--max-routes", "0", "--interface", "Wireguard0", list}).status, 0);
}

TEST_F(CliTest, AggregateMergesNeighbouringNetworks) {
  const std::string list = files_.WriteFile("pair.bat",
                                            "route ADD 10.9.0.0 MASK 255.255.255.0 0.0.0.0\n"
                                            "route ADD 10.9.1.0 MASK 255.255.255.0 0.0.0.0\n");
  const MireloRun run = Run({"--json", "routes", "add", "--aggregate", "--interface", "Wireguard0", list});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(nlohmann::json::parse(run.out)["added"], 1);
  ASSERT_EQ(sim_.SavedUserRoutes().size(), 1U);
  EXPECT_EQ(sim_.SavedUserRoutes().front().mask, "255.255.254.0");
}

}  // namespace
}  // namespace mirelo::testing
