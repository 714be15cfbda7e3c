// Each subcommand's main path against the router simulator, through the real program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/cli/cli_fixture.h"
#include "tests/support/data_file.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(CliTest, CheckSignsInAndPrintsTheRouter) {
  sim_.SetModel("KN-1010");
  const MireloRun run = Run({"check"});
  EXPECT_EQ(run.status, 0) << run.err;
  // The result belongs on standard output and the progress messages on standard error, so that a
  // script can read the first alone.
  EXPECT_THAT(run.out, HasSubstr("KN-1010\t"));
  EXPECT_THAT(run.err, HasSubstr("Authorizing in Keenetic completed"));
  EXPECT_THAT(run.out, Not(HasSubstr("Authorizing")));
}

TEST_F(CliTest, InterfacesListsWireguardAndTheMainOneOrEverything) {
  const MireloRun chosen = Run({"interfaces"});
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  // Without --all the bridge is left out, and the main interface is listed beside the tunnel with
  // its own label.
  EXPECT_EQ(chosen.out, "GigabitEthernet1\tОсновной\tInternet\nWireguard0\tWireguard\tVPN 0\n");

  const MireloRun all = Run({"interfaces", "--all"});
  EXPECT_EQ(all.status, 0) << all.err;
  EXPECT_THAT(all.out, HasSubstr("Bridge0\t"));
  EXPECT_THAT(all.out, HasSubstr("Wireguard0\tWireguard\tVPN 0\n"));
}

TEST_F(CliTest, AwgCreateBuildsAWorkingConnection) {
  for (const bool wait : {false, true}) {
    SCOPED_TRACE(wait ? "waiting for the connection" : "--no-wait");
    // Frees the name again, so that both passes create Wireguard1 next to the fixture's Wireguard0
    // and can expect the same output.
    sim_.RemoveInterface("Wireguard1");
    std::vector<std::string> arguments{"awg", "create", DataFile("awg/awg.conf")};
    if (!wait) arguments.emplace_back("--no-wait");
    const MireloRun run = Run(arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Wireguard1\n");
    const auto created = sim_.GetInterface("Wireguard1");
    ASSERT_TRUE(created.has_value());
    EXPECT_TRUE(created->up);
    EXPECT_TRUE(created->global);
    EXPECT_THAT(run.err, HasSubstr("Bringing Wireguard1 interface up completed"));
    // The waiting message must appear exactly when --no-wait was not given, so this one check
    // covers both passes.
    EXPECT_EQ(run.err.find("Waiting") != std::string::npos, wait);
  }
}

TEST_F(CliTest, RoutesAddSendsTheListAndDeleteTakesThemAway) {
  const MireloRun added = Run({"routes", "add", "--interface", "Wireguard0", WriteRouteList(3)});
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(added.out, "Wireguard0: 3 routes added, 0 deleted\n");
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 3U);

  // The flag is needed because the program runs without a terminal; the test of a delete without
  // it shows the refusal.
  const MireloRun deleted = Run({"routes", "delete", "--interface", "Wireguard0", "--yes"});
  EXPECT_EQ(deleted.status, 0) << deleted.err;
  EXPECT_EQ(deleted.out, "Wireguard0: 3 routes deleted\n");
  EXPECT_TRUE(sim_.SavedUserRoutes().empty());
}

TEST_F(CliTest, RoutesAddToAnUnknownInterfaceFailsBeforeSending) {
  const MireloRun run = Run({"routes", "add", "--interface", "Wireguard7", WriteRouteList(3)});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("Wireguard7"));
  // The program may ask the router which interfaces it has, but no route command may follow.
  EXPECT_TRUE(sim_.Commands().empty());
}

TEST_F(CliTest, DeleteWithoutYesOnAPipeIsRefusedAndDeletesNothing) {
  sim_.AddUserRoute({.network = "10.1.1.0", .mask = "255.255.255.0", .interface = "Wireguard0"});
  const MireloRun run = Run({"routes", "delete", "--interface", "Wireguard0"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("--yes"));
  EXPECT_EQ(sim_.UserRoutes().size(), 1U);
  // The refusal comes before signing in, so the router receives no request at all, and the status
  // is 2 rather than 1.
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(CliTest, JsonIsTheOnlyThingOnStandardOutput) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    const char* member;
  };
  // The flag is accepted both before and after the subcommand. The last case fails on a list file
  // that does not exist, and must still print one JSON document, with "ok" false and an "error"
  // member.
  const std::vector<Case> cases = {
      {{"--json", "check"}, 0, "router"},
      {{"interfaces", "--json"}, 0, "interfaces"},
      {{"--json", "routes", "add", "--interface", "Wireguard0", WriteRouteList(2)}, 0, "added"},
      {{"--json", "routes", "add", "--interface", "Wireguard0", "/no/such/list.bat"}, 1, "error"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.arguments.back());
    const MireloRun run = Run(test.arguments);
    EXPECT_EQ(run.status, test.status) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);  // throws on anything but one document
    // The document's "ok" must agree with the exit status, so a caller can rely on either.
    EXPECT_EQ(document["ok"], test.status == 0);
    EXPECT_TRUE(document.contains(test.member)) << run.out;
  }
  const nlohmann::json interfaces = nlohmann::json::parse(Run({"--json", "interfaces"}).out);
  // Index 1, because GigabitEthernet1 comes first in this list, as in the plain-text output above.
  EXPECT_EQ(interfaces["interfaces"][1]["id"], "Wireguard0");
}

TEST_F(CliTest, CookieCacheIsSharedWithTheDesktopProgram) {
  SignIn();  // the library signs in as the desktop program does and stores the cookie
  // The child process inherits the test's HOME, so it looks for the cookie in the same cache that
  // the library has just filled.
  const MireloRun run = Run({"check"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(RequestsTo("POST", "/auth").empty()) << "the stored session was not reused";
}

}  // namespace
}  // namespace mirelo::testing
