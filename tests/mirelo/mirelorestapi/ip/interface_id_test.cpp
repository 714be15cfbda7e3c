// An empty interface id would send routes without an interface (or pick the routes that have none):
// every operation that takes an id refuses it before any request, and a sync refuses to run without
// any list.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "mirelo/mirelorestapi/ip/route_job.h"
#include "mirelo/router/interface_route_jobs.h"
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"
#include "tests/support/data_file.h"

namespace mirelo::testing {
namespace {

using mirelorestapi::RouteJob;

class InterfaceIdTest : public IpFixture {
 protected:
  // Each call builds a new job, so the operations in the table below share no job, only the
  // session and the context.
  RouteJob Job() { return {Session(), Ctx()}; }
};

TEST_F(InterfaceIdTest, EveryOperationRefusesAnEmptyIdBeforeAnyRequest) {
  router_sim::UserRoute viaGateway;
  viaGateway.network = "10.3.0.0";
  viaGateway.mask = "255.255.0.0";
  // The planted route has a gateway and no interface, so it is the kind of route an empty id would
  // match. The check of the route count at the end watches over it.
  sim_.AddUserRoute(viaGateway);
  const std::string file = RouteFile("route ADD 10.12.0.0 MASK 255.255.0.0\n");
  // Describes the planted route with the same network and mask, so a delete that did go out would
  // have a real route to hit.
  const std::vector<mirelorestapimodels::RciIpRoute> gatewayRoutes{{"10.3.0.0", "", "255.255.0.0", "", true}};
  // The lambdas only run in the loop below, and those whose call returns a larger result hand out
  // just its error. "delete nothing" shows that the id is checked even when there is no route to
  // work on. The URL row expects the same refusal text, so the id has to be checked before the
  // download can fail with an error of its own.
  const std::vector<std::pair<const char*, std::function<Error()>>> operations = {
      {"add from a file", [&] { return Ip().AddRoutesFromBatFile(file, ""); }},
      {"add from a URL", [&] { return Ip().AddRoutesFromBatUrl("http://127.0.0.1:1/list.bat", ""); }},
      {"user routes", [&] { return Ip().GetAllUserRoutesRciIpRoute("").error; }},
      {"delete", [&] { return Ip().DeleteRoutes(gatewayRoutes, ""); }},
      {"delete nothing", [&] { return Ip().DeleteRoutes({}, ""); }},
      {"add preview", [&] { return Job().PreviewAdd("", {file}).error; }},
      {"sync preview", [&] { return Job().PreviewSync("", {file}).error; }},
      {"add job", [&] { return Job().Add("", {file}).error; }},
      {"sync job", [&] { return Job().Sync("", {file}).error; }},
      {"the page's add job",
       [&] { return router::InterfaceRouteJobs(Session(), Ctx(), "").Add({file}, {}).error; }},
      {"configure", [&] { return Awg().ConfigureOrUpdateInterface(DataFile("awg/awg.conf"), ""); }},
      {"bring up", [&] { return Interfaces().UpInterface(""); }},
      {"global IP", [&] { return Interfaces().SetGlobalIpInInterface("", true); }},
      {"wait until up", [&] { return Interfaces().WaitUntilInterfaceIsUp(""); }},
  };
  for (const auto& [name, run] : operations) {
    Error error;
    // Console keeps the printed output out of the test log, and the error comes out through the
    // captured variable.
    Console([&] { error = run(); });
    EXPECT_EQ(error.Text(), "no interface id given: nothing was sent") << name;
  }
  // Reads count too: not even a GET of the routing table may go out.
  EXPECT_THAT(sim_.Requests(), ::testing::IsEmpty());
  EXPECT_EQ(sim_.UserRoutes().size(), 1u);
}

// Without lists a sync would delete every route of the interface.
TEST_F(InterfaceIdTest, ASyncWithoutListsIsRefusedBeforeAnyRequest) {
  // The sync gets a route it could lose: if the missing lists were taken as an empty target, the
  // count at the end would be 0 instead of 1.
  AddNetworkRoute("10.2.0.0", "255.255.0.0", kTunnel);
  const std::string refusal = "no route list given: a sync without lists would delete every route";
  // The interface id is a valid one here, so the refusal can only come from the check of the
  // lists.
  EXPECT_EQ(Job().PreviewSync(kTunnel, {}).error.Text(), refusal);
  EXPECT_EQ(Job().Sync(kTunnel, {}).error.Text(), refusal);
  EXPECT_THAT(sim_.Requests(), ::testing::IsEmpty());
  EXPECT_EQ(sim_.UserRoutes().size(), 1u);
}

}  // namespace
}  // namespace mirelo::testing
