/*
 * Feeds route files to AddRoutesFromBatFile and checks which routes reach the simulated router,
 * what the console shows and which error comes back. As the tests show, a call fetches the routing
 * table or reuses the stored one, reads the file, drops routes the table already covers for the
 * interface, and sends the rest in batches that end with a save. Invalid lines don't stop valid
 * ones, but a route that can't be converted stops everything. The stored table lasts until routes
 * are added or deleted, and the counts of table fetches depend on that.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/config/router_settings.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// T stands where the console shows the elapsed time, so that whole texts can be compared.
constexpr const char* kFetchTable =
    "\u231b   Fetching ip routing table ...\n"
    "\u2705   Fetching ip routing table completed after T\n";
constexpr const char* kRegexpLine =
    "      \u25aa It doesn't satisfy regexp: '(?i)route ADD (\\d+.\\d+.\\d+.\\d+) MASK "
    "(\\d+.\\d+.\\d+.\\d+)'\n";

std::string NewRoutes(int count) {
  std::string text;
  for (int route = 0; route < count; ++route) {
    text += "route ADD 172.16." + std::to_string(route) + ".0 MASK 255.255.255.0 0.0.0.0\r\n";
  }
  return text;
}

using AddRoutesFromBatFile = IpFixture;

TEST_F(AddRoutesFromBatFile, SendsUncoveredRoutesAndThenReportsInvalidLines) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  AddNetworkRoute("192.168.7.0", "255.255.255.0", "Wireguard1");
  const std::string path = RouteFile(
      "route ADD 10.20.0.0 MASK 255.255.0.0 0.0.0.0\r\n"
      "route ADD 192.168.7.0 MASK 255.255.255.0 0.0.0.0\r\n"
      "pause\r\n"
      "route ADD 1.2.3.4 MASK 255.255.255.255 0.0.0.0\r\n");
  Error error;
  const std::string console = Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });

  // Lines are split at the line feed alone, so the carriage return remains part of the reported
  // text. The error is returned although both valid routes were sent.
  EXPECT_EQ(error.Text(), "line has invalid format: 'pause\r'");
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("ip route 192.168.7.0 255.255.255.0 Wireguard0 auto",
                          "ip route 1.2.3.4 255.255.255.255 Wireguard0 auto", "system configuration save"));
  EXPECT_EQ(console, std::string(kFetchTable) +
                         "      \u25aa Skipping line with invalid format: 'pause\r'\n" + kRegexpLine +
                         "\u231b   Adding new 2 static routes from " + path +
                         " file to Wireguard0 interface ...\n"
                         "\u2705   Adding new 2 static routes from " +
                         path + " file to Wireguard0 interface completed after T\n");
}

TEST_F(AddRoutesFromBatFile, AFileWhoseRoutesAreAllCoveredSendsNothing) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  const std::string path =
      RouteFile("@echo off\nroute ADD 10.1.0.0 MASK 255.255.0.0\nroute ADD 10.2.3.4 MASK 255.255.255.255\n");
  Error error;
  const std::string console = Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });

  EXPECT_FALSE(error) << error.Text();
  EXPECT_EQ(Batches(), 0u);
  EXPECT_THAT(console, HasSubstr("      \u25aa No need to add new static routes from " + path + " file\n"));
}

TEST_F(AddRoutesFromBatFile, TextsWithoutRouteLines) {
  struct Case {
    const char* content;
    const char* error;  // empty: success with the "No need" line
  };
  const std::vector<Case> cases = {
      {"", ""},
      {"\n\n", ""},
      {"@echo off\r\npause\r\n",
       "line has invalid format: '@echo off\r'; line has invalid format: 'pause\r'"},
      {"<html><body>Not here</body></html>", "line has invalid format: '<html><body>Not here</body></html>'"},
  };
  for (const Case& c : cases) {
    const std::string path = RouteFile(c.content);
    Error error;
    const std::string console = Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });
    EXPECT_EQ(error.Text(), c.error) << c.content;
    // Compares two booleans: the "No need" line must appear when no error is expected and must be
    // absent when one is.
    EXPECT_EQ(console.find("No need to add") != std::string::npos, std::string(c.error).empty()) << c.content;
    EXPECT_EQ(Batches(), 0u) << c.content;
  }
}

TEST_F(AddRoutesFromBatFile, AConversionFailureSendsNothingAndKeepsTheStoredTable) {
  const std::string path =
      RouteFile(NewRoutes(4) + "route ADD 172.17.0.0 MASK 255.255.0.00\n" + NewRoutes(2));
  Error error;
  Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });
  EXPECT_EQ(error.Text(), "invalid IP");
  EXPECT_EQ(Batches(), 0u);

  Console([&] { error = Ip().AddRoutesFromBatFile(RouteFile(NewRoutes(1)), kTunnel); });
  EXPECT_FALSE(error) << error.Text();
  // The second call reused the table of the first. Since the failed call sent nothing, its table
  // was still valid.
  EXPECT_EQ(TableFetches(), 1u);
}

TEST_F(AddRoutesFromBatFile, AMissingFileFailsBeforeAnythingIsSent) {
  const std::string path = files_.Path() + "/missing.bat";
  Error error;
  Console([&] { error = Ip().AddRoutesFromBatFile(path, kTunnel); });
  EXPECT_THAT(error.Text(), HasSubstr(path));
  EXPECT_EQ(Batches(), 0u);
}

TEST_F(AddRoutesFromBatFile, ARefusedTableFetchFailsBeforeTheFileIsRead) {
  sim_.AddFault(ReplyFault("GET", "/rci/show/ip/route", 200, "{\"not\": \"a list\"}"));
  Error error;
  // The file is missing too. That the error speaks of the table and not of the path shows which
  // step comes first.
  const std::string console =
      Console([&] { error = Ip().AddRoutesFromBatFile(files_.Path() + "/missing.bat", kTunnel); });
  EXPECT_THAT(error.Text(), HasSubstr("type must be array"));
  EXPECT_THAT(console, HasSubstr("\u26d4   Fetching ip routing table failed after T\n"));
}

TEST_F(AddRoutesFromBatFile, ManyRoutesTravelInBatchesOfFiftyWithTheSaveLast) {
  Error error;
  const std::string console =
      Console([&] { error = Ip().AddRoutesFromBatFile(RouteFile(NewRoutes(120)), kTunnel); });
  EXPECT_FALSE(error) << error.Text();
  // The save counts as a command of the last batch: 120 routes and one save are 121 commands,
  // split as 50, 50 and 21.
  EXPECT_THAT(BatchSizes(), ElementsAre(50u, 50u, 21u));
  EXPECT_EQ(sim_.Commands().back(), "system configuration save");
  EXPECT_EQ(sim_.UserRoutes().size(), 120u);
  EXPECT_THAT(console, HasSubstr("Adding new 120 static routes from"));
}

TEST_F(AddRoutesFromBatFile, ABatchErrorFollowsTheInvalidLines) {
  const std::string path = RouteFile("junk\nroute ADD 172.16.0.0 MASK 255.255.0.0\nmore junk\n");
  Error error;
  Console([&] { error = Ip().AddRoutesFromBatFile(path, "Wireguard9"); });
  // Errors are joined in a fixed order: invalid lines as they stand in the file, then the router's
  // refusal of the route that was sent.
  EXPECT_EQ(error.Text(),
            "line has invalid format: 'junk'; line has invalid format: 'more junk'; "
            "error - 5046299 - Network::RoutingTable - no such interface: Wireguard9.");
}

TEST_F(AddRoutesFromBatFile, TheTableIsFetchedAgainOnlyAfterRoutesWereSent) {
  const std::string routes = RouteFile(NewRoutes(3));
  Console([&] {
    EXPECT_FALSE(Ip().AddRoutesFromBatFile(routes, kTunnel));  // fetches, sends
    EXPECT_FALSE(Ip().AddRoutesFromBatFile(routes, kTunnel));  // fetches again, all covered now
    EXPECT_FALSE(Ip().AddRoutesFromBatFile(routes, kTunnel));  // uses the stored table
  });
  // Sending in the first call made its table stale, so the second fetched anew. The second sent
  // nothing, so its table could serve the third.
  EXPECT_EQ(TableFetches(), 2u);
  EXPECT_EQ(Batches(), 1u);
}

TEST_F(AddRoutesFromBatFile, RoutesDeletedInTheSameRunAreAddedAgain) {
  const std::string routes = RouteFile(NewRoutes(2));
  Console([&] {
    ASSERT_FALSE(Ip().AddRoutesFromBatFile(routes, kTunnel));
    const auto existing = Ip().GetAllUserRoutesRciIpRoute(kTunnel);
    ASSERT_FALSE(Ip().DeleteRoutes(existing.value, kTunnel));
    ASSERT_FALSE(Ip().AddRoutesFromBatFile(routes, kTunnel));
  });
  EXPECT_EQ(sim_.UserRoutes().size(), 2u);
  // One batch each for adding, deleting and adding again. If deleting left the stored table in
  // place, the last call would take the routes as covered and send nothing.
  EXPECT_EQ(Batches(), 3u);
}

TEST_F(AddRoutesFromBatFile, AnInterfaceIdThatWouldAddWordsToTheCommandIsRefused) {
  Error error;
  Console([&] { error = Ip().AddRoutesFromBatFile(RouteFile(NewRoutes(1)), "Wireguard0 reject"); });
  EXPECT_THAT(error.Text(), HasSubstr("can't go into a router command"));
  // The id is checked before any other step, so not even the table fetch goes out.
  EXPECT_TRUE(sim_.Requests().empty());
}

}  // namespace
}  // namespace mirelo::testing
