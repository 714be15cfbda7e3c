/*
 * Runs whole route jobs against the router simulator and checks the reported counts, the commands
 * in their order and the routes that remain. Lists come from temporary files or a small web
 * server, are merged, held against the guarded networks and the interface's present routes, and
 * may be joined into fewer routes before they go out in batches with a save at the end.
 * RouteJobTest supplies the job and views of the result, and RouteGuardTest adds a tunnel whose
 * server has a known address. The last tests stop a job at chosen moments, before, during and
 * ahead of the sending.
 */
#include "mirelo/mirelorestapi/ip/route_job.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <thread>
#include <variant>

#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"

namespace mirelo::testing {
namespace {

using mirelorestapi::JobReport;
using mirelorestapi::RouteJob;
using mirelorestapi::RouteJobOptions;
using mirelorestapi::SourcePreview;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// Ends with a line break, so that calls can be strung together with + into a whole list.
std::string RouteLine(const std::string& network, const std::string& mask) {
  return "route ADD " + network + " MASK " + mask + " 0.0.0.0\n";
}

// `count` distinct /32 routes 10.9.x.y, one per line.
std::string HostRoutes(int count, int first = 0) {
  std::string text;
  for (int i = first; i < first + count; ++i) {
    // The number is split into two address bytes: 300 becomes 10.9.1.44. The addresses are valid
    // and distinct as long as the numbers stay below 65536.
    text += RouteLine(fmt::format("10.9.{}.{}", i / 256, i % 256), "255.255.255.255");
  }
  return text;
}

class RouteJobTest : public IpFixture {
 protected:
  // A default stop_token can never ask for a stop, so a job made without an argument runs to its
  // end.
  RouteJob Job(std::stop_token stop = {}) {
    return {Session(), operation::OperationContext(console_, operation::StopCondition(std::move(stop)))};
  }
  std::vector<std::string> UserRoutesOf(const std::string& interfaceId) const {
    std::vector<std::string> routes;
    for (const router_sim::UserRoute& route : sim_.UserRoutes()) {
      // A route to a single host has no network and is named by its address alone. The others read
      // as network/mask with the mask in dotted form, which is how the expectations have to write
      // them.
      if (route.interface == interfaceId)
        routes.push_back(route.network.empty() ? route.host : route.network + "/" + route.mask);
    }
    return routes;
  }
  // Commands go out as POST while previews and lookups use GET, so zero here means that the job
  // changed nothing on the router.
  std::size_t CommandBatches() const { return RequestsTo("POST", "/rci/").size(); }
};

// The numbers of one SourcePreview without its texts, so that a test can state all the counts of a
// source in one expression. The values are given by position, which makes the order of the fields
// matter.
struct SourceCounts {
  std::size_t lines, routeLines, invalid, covered, fresh, guarded;
  bool failed;
};

// The order must follow the fields of SourceCounts. The error is reduced to whether there is one.
SourceCounts CountsOf(const SourcePreview& source) {
  return {source.lines, source.routeLines,    source.invalidLines, source.covered,
          source.fresh, source.guardedRoutes, bool(source.error)};
}

// ElementsAre needs this comparison. A field added to the struct has to be added here and to
// PrintTo too, or a difference in it goes unnoticed.
bool operator==(const SourceCounts& a, const SourceCounts& b) {
  return std::tie(a.lines, a.routeLines, a.invalid, a.covered, a.fresh, a.guarded, a.failed) ==
         std::tie(b.lines, b.routeLines, b.invalid, b.covered, b.fresh, b.guarded, b.failed);
}

// GoogleTest finds this function through the argument's namespace and uses it when a match fails,
// so that the message shows named counts and not raw bytes.
void PrintTo(const SourceCounts& c, std::ostream* out) {
  *out << "{lines " << c.lines << ", route lines " << c.routeLines << ", invalid " << c.invalid
       << ", covered " << c.covered << ", new " << c.fresh << ", guarded " << c.guarded
       << (c.failed ? ", failed}" : "}");
}

std::vector<SourceCounts> CountsOf(const std::vector<SourcePreview>& sources) {
  std::vector<SourceCounts> counts;
  for (const SourcePreview& source : sources) counts.push_back(CountsOf(source));
  return counts;
}

TEST_F(RouteJobTest, PreviewCountsEachSourceAndTheMergedTotalWithoutSendingAnything) {
  AddNetworkRoute("10.0.0.0", "255.0.0.0", kTunnel);
  AddNetworkRoute("172.16.0.0", "255.255.0.0", "Wireguard1");  // another interface covers nothing here
  RouteListServer web(RouteLine("172.16.0.0", "255.255.0.0") + RouteLine("8.8.8.8", "255.255.255.255"));
  RefusingAddress refusing;
  const std::vector<std::string> sources{
      RouteFile(RouteLine("10.1.0.0", "255.255.0.0") +                 // covered by 10/8
                RouteLine("8.8.8.8", "255.255.255.255") +              // new
                "@echo off\n" + RouteLine("1.2.3.4", "255.0.255.0") +  // invalid, and a mask of holes
                RouteLine("203.0.113.0", "255.255.255.0")),            // new
      web.Url("/list.bat"),                                            // 8.8.8.8 again, 172.16/16 new here
      RouteFile(""),                                                   // empty source
      refusing.Url() + "/list.bat",                                    // download fails
      files_.Path() + "/missing.bat"};                                 // file missing
  sim_.ClearRequests();

  const auto preview = Job().PreviewAdd(kTunnel, sources);

  ASSERT_FALSE(preview.error) << preview.error.Text();
  // A source that can't be read does not fail the preview: it carries its own error and zero
  // counts while the others are still counted. The empty file also has zero counts, but no error.
  EXPECT_THAT(CountsOf(preview.value.sources),
              ElementsAre(SourceCounts{5, 3, 2, 1, 2, 0, false}, SourceCounts{2, 2, 0, 0, 2, 0, false},
                          SourceCounts{0, 0, 0, 0, 0, 0, false}, SourceCounts{0, 0, 0, 0, 0, 0, true},
                          SourceCounts{0, 0, 0, 0, 0, 0, true}));
  // The line with the broken mask is quoted as it stood in the file, without its line break.
  EXPECT_THAT(preview.value.sources[0].shownInvalidLines,
              ElementsAre("@echo off", "route ADD 1.2.3.4 MASK 255.0.255.0 0.0.0.0"));
  EXPECT_EQ(preview.value.newRoutes, 3u);  // 8.8.8.8 counted once across sources
  EXPECT_EQ(preview.value.batches, 1u);
  for (const auto& request : sim_.Requests()) EXPECT_EQ(request.method, "GET") << request.path;
}

TEST_F(RouteJobTest, AggregationMergesSiblingsInPreviewAndAdd) {
  const std::string file =
      RouteFile(RouteLine("10.7.0.0", "255.255.255.128") + RouteLine("10.7.0.128", "255.255.255.128") +
                RouteLine("10.7.1.0", "255.255.255.0"));
  const auto preview = Job().PreviewAdd(kTunnel, {file}, RouteJobOptions{.aggregate = true});
  ASSERT_FALSE(preview.error);
  EXPECT_EQ(preview.value.newBeforeAggregation, 3u);
  EXPECT_EQ(preview.value.newRoutes, 1u);

  const JobReport report = Job().Add(kTunnel, {file}, RouteJobOptions{.aggregate = true});
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_EQ(report.added, 1u);
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("ip route 10.7.0.0 255.255.254.0 Wireguard0 auto", "system configuration save"));
}

TEST_F(RouteJobTest, AggregationNeverSendsTheDefaultRoute) {
  const std::string file = RouteFile(RouteLine("0.0.0.0", "128.0.0.0") + RouteLine("128.0.0.0", "128.0.0.0"));
  const JobReport report =
      Job().Add(kTunnel, {file}, RouteJobOptions{.aggregate = true, .includeGuarded = true});
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("ip route 0.0.0.0 128.0.0.0 Wireguard0 auto",
                          "ip route 128.0.0.0 128.0.0.0 Wireguard0 auto", "system configuration save"));
}

TEST_F(RouteJobTest, SyncAddsFirstThenDeletesTheDifferenceOfThisInterfaceOnly) {
  AddNetworkRoute("10.1.0.0", "255.255.0.0", kTunnel);       // listed: stays
  AddNetworkRoute("10.2.0.0", "255.255.0.0", kTunnel);       // unlisted: goes
  AddNetworkRoute("10.3.0.0", "255.255.0.0", "Wireguard1");  // other interface: untouched
  const std::string file =
      RouteFile(RouteLine("10.1.0.0", "255.255.0.0") + RouteLine("10.4.0.0", "255.255.0.0") +
                RouteLine("10.4.5.0", "255.255.255.0"));  // inside 10.4/16: left out

  const auto preview = Job().PreviewSync(kTunnel, {file});
  ASSERT_FALSE(preview.error) << preview.error.Text();
  EXPECT_EQ(preview.value.toAdd, 1u);
  EXPECT_EQ(preview.value.toDelete, 1u);
  EXPECT_EQ(preview.value.unchanged, 1u);
  sim_.ClearRequests();

  const JobReport report = Job().Sync(kTunnel, {file});

  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_EQ(report.added, 1u);
  EXPECT_EQ(report.deleted, 1u);
  EXPECT_TRUE(report.saved);
  // The new route is in place before the old one goes, so an address that moves from one route to
  // another is not left without either in between. A single save closes both halves.
  EXPECT_THAT(sim_.Commands(),
              ElementsAre("ip route 10.4.0.0 255.255.0.0 Wireguard0 auto",
                          "no ip route 10.2.0.0 255.255.0.0 Wireguard0", "system configuration save"));
  EXPECT_THAT(UserRoutesOf(kTunnel), UnorderedElementsAre("10.1.0.0/255.255.0.0", "10.4.0.0/255.255.0.0"));
  EXPECT_THAT(UserRoutesOf("Wireguard1"), ElementsAre("10.3.0.0/255.255.0.0"));

  // Once the interface matches the list a further sync finds no difference and posts nothing, not
  // even a save.
  sim_.ClearRequests();
  const JobReport again = Job().Sync(kTunnel, {file});
  EXPECT_FALSE(again.error) << again.error.Text();
  EXPECT_EQ(CommandBatches(), 0u);
  EXPECT_THAT(sim_.Commands(), IsEmpty());
}

// The tunnel's server 203.0.113.7 (its peer's endpoint), the home network 192.168.1.0/24 and the
// provider's network 198.51.100.0/24 with its gateway 198.51.100.1 are guarded; the tunnel's own
// address 10.8.0.2 is not.
class RouteGuardTest : public RouteJobTest {
 protected:
  void SetUp() override {
    RouteJobTest::SetUp();
    // The endpoint is set to an IP address because an endpoint given as a host name yields no
    // server to guard.
    router_sim::Interface tunnel = router_sim::RouterSim::SampleWireguard(0);
    tunnel.wireguard->peers[0].endpoint = "203.0.113.7:51820";
    sim_.AddInterface(tunnel);
  }

  // Written while the test object is being built, before SetUp runs. That works because the
  // members of the base classes, the temporary folder among them, exist by then. Of the five
  // routes the first three are guarded and the last two may go out.
  const std::string list_ = RouteFile(RouteLine("203.0.113.0", "255.255.255.0") +      // holds the server
                                      RouteLine("192.168.1.128", "255.255.255.128") +  // inside home
                                      RouteLine("198.51.100.1", "255.255.255.255") +   // the gateway
                                      RouteLine("10.8.0.0", "255.255.255.0") +         // the tunnel's own
                                      RouteLine("8.8.8.0", "255.255.255.0"));
};

std::vector<std::string> GuardedLines(const std::vector<mirelorestapi::GuardedRoute>& guarded) {
  std::vector<std::string> lines;
  for (const auto& entry : guarded) {
    lines.push_back(netaddr::NetworkText(entry.route) + " covers " + netaddr::NetworkText(entry.covers) +
                    (entry.kind == mirelorestapi::GuardedKind::VpnServer ? " (server)" : " (router)"));
  }
  return lines;
}

TEST_F(RouteGuardTest, AddLeavesOutRoutesOverTheServerOrTheRoutersNetworksUnlessTold) {
  const auto preview = Job().PreviewAdd(kTunnel, {list_}, RouteJobOptions{.aggregate = true});
  ASSERT_FALSE(preview.error) << preview.error.Text();
  EXPECT_THAT(GuardedLines(preview.value.guarded),
              ElementsAre("192.168.1.128/25 covers 192.168.1.0/24 (router)",
                          "198.51.100.1/32 covers 198.51.100.1/32 (router)",
                          "203.0.113.0/24 covers 203.0.113.7/32 (server)"));
  EXPECT_EQ(preview.value.newRoutes, 2u);

  const JobReport guarded = Job().Add(kTunnel, {list_});
  EXPECT_FALSE(guarded.error) << guarded.error.Text();
  EXPECT_EQ(guarded.guarded.size(), 3u);
  EXPECT_THAT(UserRoutesOf(kTunnel), UnorderedElementsAre("10.8.0.0/255.255.255.0", "8.8.8.0/255.255.255.0"));

  // The first Add has already put the two unguarded routes on the interface, so only the three
  // guarded ones count as added, which makes five in all.
  const JobReport included = Job().Add(kTunnel, {list_}, RouteJobOptions{.includeGuarded = true});
  EXPECT_FALSE(included.error) << included.error.Text();
  EXPECT_EQ(included.added, 3u);
  EXPECT_THAT(included.guarded, IsEmpty());
  EXPECT_EQ(UserRoutesOf(kTunnel).size(), 5u);
}

TEST_F(RouteGuardTest, SyncDeletesAGuardedRouteTheInterfaceHasUnlessTold) {
  AddNetworkRoute("203.0.113.0", "255.255.255.0", kTunnel);

  const auto preview = Job().PreviewSync(kTunnel, {list_});
  ASSERT_FALSE(preview.error) << preview.error.Text();
  EXPECT_EQ(preview.value.guarded.size(), 3u);
  EXPECT_EQ(preview.value.listed, 2u);
  EXPECT_EQ(preview.value.toDelete, 1u);

  // With the guard off the same route matches its line in the file, so it turns from a deletion
  // into the one unchanged route.
  const auto kept = Job().PreviewSync(kTunnel, {list_}, RouteJobOptions{.includeGuarded = true});
  ASSERT_FALSE(kept.error) << kept.error.Text();
  EXPECT_THAT(kept.value.guarded, IsEmpty());
  EXPECT_EQ(kept.value.toDelete, 0u);
  EXPECT_EQ(kept.value.unchanged, 1u);

  // The previews changed nothing on the router, so the sync still finds the guarded route there,
  // deletes it and adds the two others.
  const JobReport report = Job().Sync(kTunnel, {list_});
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_EQ(report.deleted, 1u);
  EXPECT_THAT(UserRoutesOf(kTunnel), UnorderedElementsAre("10.8.0.0/255.255.255.0", "8.8.8.0/255.255.255.0"));
}

// The number after the plus sign is how many addresses the widened route takes in beyond the
// listed ones.
std::vector<std::string> WidestLines(const mirelorestapi::BudgetCost& cost) {
  std::vector<std::string> lines;
  for (const auto& widening : cost.widest)
    lines.push_back(netaddr::NetworkText(widening.route) + " +" + std::to_string(widening.extraAddresses));
  return lines;
}

TEST_F(RouteGuardTest, ABudgetWidensToFitAndThePreviewTellsTheCost) {
  const std::string list =
      RouteFile(RouteLine("8.8.0.0", "255.255.255.0") + RouteLine("8.8.2.0", "255.255.255.0") +
                RouteLine("9.9.9.0", "255.255.255.0"));
  const RouteJobOptions options{.maxRoutes = 2};
  const auto preview = Job().PreviewAdd(kTunnel, {list}, options);
  ASSERT_FALSE(preview.error) << preview.error.Text();
  // Has to be an ASSERT, because the next line dereferences the optional.
  ASSERT_TRUE(preview.value.budget);
  const mirelorestapi::BudgetCost& cost = *preview.value.budget;
  EXPECT_EQ(std::tie(cost.maxRoutes, cost.routesBefore, cost.routesAfter, cost.listedAddresses,
                     cost.extraAddresses),
            std::make_tuple(std::size_t{2}, std::size_t{3}, std::size_t{2}, uint64_t{768}, uint64_t{512}));
  EXPECT_THAT(WidestLines(cost), ElementsAre("8.8.0.0/22 +512"));
  EXPECT_EQ(preview.value.newRoutes, 2u);

  const JobReport report = Job().Add(kTunnel, {list}, options);
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_THAT(UserRoutesOf(kTunnel), UnorderedElementsAre("8.8.0.0/255.255.252.0", "9.9.9.0/255.255.255.0"));

  // The sync keeps the interface at two routes: the same plan, nothing to change.
  const auto sync = Job().PreviewSync(kTunnel, {list}, options);
  ASSERT_FALSE(sync.error) << sync.error.Text();
  EXPECT_EQ(sync.value.toAdd + sync.value.toDelete, 0u);
  EXPECT_EQ(sync.value.listed, 2u);
}

// Around the server 203.0.113.7 a widening of 203.0.112.0/24 and 203.0.114.0/24 would route it
// into the tunnel: one route cannot do, also when the guarded routes are sent.
TEST_F(RouteGuardTest, ABudgetThatCannotAvoidTheGuardedNetworksFailsBeforeSending) {
  const std::string list =
      RouteFile(RouteLine("203.0.112.0", "255.255.255.0") + RouteLine("203.0.114.0", "255.255.255.0"));
  for (const bool includeGuarded : {false, true}) {
    const RouteJobOptions options{.includeGuarded = includeGuarded, .maxRoutes = 1};
    const auto preview = Job().PreviewSync(kTunnel, {list}, options);
    EXPECT_THAT(preview.error.Text(), ::testing::HasSubstr("the fewest that can are 2"));
    const JobReport report = Job().Add(kTunnel, {list}, options);
    EXPECT_THAT(report.error.Text(), ::testing::HasSubstr("the fewest that can are 2"));
  }
  EXPECT_EQ(CommandBatches(), 0u);
}

// 198.51.100.0/22 holds the provider's network and its gateway; 198.51.103.0/24 inside it overlaps
// neither, so it goes out on its own, and a budget cannot join it to 198.51.96.0/22 around them.
TEST_F(RouteGuardTest, ARouteInsideALeftOutOneIsJudgedByItself) {
  // A route inside another listed one normally gets no command of its own. Here the outer route is
  // left out, so the inner one has to be judged after that and kept, or its addresses would get no
  // route at all.
  const std::string list =
      RouteFile(RouteLine("198.51.100.0", "255.255.252.0") + RouteLine("198.51.103.0", "255.255.255.0"));
  const auto preview = Job().PreviewAdd(kTunnel, {list});
  ASSERT_FALSE(preview.error) << preview.error.Text();
  EXPECT_THAT(GuardedLines(preview.value.guarded),
              ElementsAre("198.51.100.0/22 covers 198.51.100.1/32 (router)"));
  EXPECT_EQ(preview.value.newRoutes, 1u);
  const JobReport report = Job().Add(kTunnel, {list});
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_THAT(UserRoutesOf(kTunnel), ElementsAre("198.51.103.0/255.255.255.0"));

  const std::string budgeted =
      RouteFile(RouteLine("198.51.103.75", "255.255.255.0") + RouteLine("198.51.102.155", "255.255.252.0") +
                RouteLine("198.51.99.160", "255.255.252.0"));
  const auto tooFew = Job().PreviewSync(kTunnel, {budgeted}, RouteJobOptions{.maxRoutes = 1});
  EXPECT_THAT(tooFew.error.Text(), ::testing::HasSubstr("the fewest that can are 2"));
  const JobReport fitted = Job().Sync(kTunnel, {budgeted}, RouteJobOptions{.maxRoutes = 2});
  EXPECT_FALSE(fitted.error) << fitted.error.Text();
  EXPECT_THAT(UserRoutesOf(kTunnel),
              UnorderedElementsAre("198.51.96.0/255.255.252.0", "198.51.103.0/255.255.255.0"));
}

// A tunnel that is down reports no endpoint address; its saved configuration still names the server.
TEST_F(RouteGuardTest, ADownTunnelsServerIsGuardedFromItsSavedConfiguration) {
  // Works on a copy of the tunnel from SetUp and puts it back with only `up` changed, so its
  // configured endpoint is still 203.0.113.7.
  router_sim::Interface tunnel = *sim_.GetInterface(kTunnel);
  tunnel.up = false;
  sim_.AddInterface(tunnel);
  const auto preview = Job().PreviewAdd(kTunnel, {list_});
  ASSERT_FALSE(preview.error) << preview.error.Text();
  EXPECT_THAT(GuardedLines(preview.value.guarded),
              ::testing::Contains("203.0.113.0/24 covers 203.0.113.7/32 (server)"));
}

// Two lists with guarded routes, one of them in both. Per list every route line is guarded, covered
// or new; `guarded` names each guarded route once. The interface has 203.0.113.0/24, over the server:
// an add counts it as covered (it sends nothing for it), a sync as guarded (it deletes it).
TEST_F(RouteGuardTest, EachListsRouteLinesAreItsGuardedCoveredAndNewOnes) {
  AddNetworkRoute("8.8.0.0", "255.255.0.0", kTunnel);
  AddNetworkRoute("203.0.113.0", "255.255.255.0", kTunnel);
  const std::vector<std::string> lists{
      RouteFile(RouteLine("203.0.113.0", "255.255.255.0") + RouteLine("8.8.8.0", "255.255.255.0") +
                RouteLine("9.9.9.0", "255.255.255.0") + RouteLine("9.9.9.0", "255.255.255.0") +
                RouteLine("192.168.1.128", "255.255.255.128")),
      RouteFile(RouteLine("203.0.113.0", "255.255.255.0") + RouteLine("198.51.100.0", "255.255.252.0") +
                RouteLine("198.51.103.0", "255.255.255.0") + RouteLine("8.8.4.0", "255.255.255.0"))};
  const auto add = Job().PreviewAdd(kTunnel, lists);
  ASSERT_FALSE(add.error) << add.error.Text();
  const auto sync = Job().PreviewSync(kTunnel, lists);
  ASSERT_FALSE(sync.error) << sync.error.Text();

  EXPECT_THAT(CountsOf(add.value.sources),
              ElementsAre(SourceCounts{5, 5, 0, 2, 2, 1, false}, SourceCounts{4, 4, 0, 2, 1, 1, false}));
  EXPECT_THAT(CountsOf(sync.value.sources),
              ElementsAre(SourceCounts{5, 5, 0, 1, 2, 2, false}, SourceCounts{4, 4, 0, 1, 1, 2, false}));
  // Each route line falls into exactly one of the three groups: the first list gives 1 + 2 + 2 = 5
  // for the add and 2 + 1 + 2 = 5 for the sync.
  for (const auto& sources : {add.value.sources, sync.value.sources}) {
    for (const SourcePreview& source : sources)
      EXPECT_EQ(source.routeLines, source.guardedRoutes + source.covered + source.fresh) << source.source;
  }
  EXPECT_EQ(add.value.guarded.size(), 2u);   // 192.168.1.128/25 and 198.51.100.0/22
  EXPECT_EQ(add.value.newRoutes, 2u);        // 9.9.9.0/24 once, 198.51.103.0/24
  EXPECT_EQ(sync.value.guarded.size(), 3u);  // and 203.0.113.0/24, once
  EXPECT_EQ(sync.value.listed, 4u);          // the covered and the new ones
  EXPECT_EQ(sync.value.toDelete, 2u);        // 8.8.0.0/16 is not listed, 203.0.113.0/24 is guarded
}

TEST_F(RouteJobTest, SyncSendsNothingWhenASourceDidNotArriveOrHasNoRoutes) {
  AddNetworkRoute("10.2.0.0", "255.255.0.0", kTunnel);
  RouteListServer web("");
  for (const std::string& source : {files_.Path() + "/missing.bat", web.Url("/page"), web.Url("/empty")}) {
    // A sync deletes what its list does not name, so a source that is missing or without routes,
    // if taken for an empty list, would strip the interface. It has to end the job as an error,
    // unlike in a preview of an add, where the other sources still count.
    const JobReport report = Job().Sync(kTunnel, {source});
    EXPECT_TRUE(report.error) << source;
  }
  EXPECT_EQ(CommandBatches(), 0u);
  EXPECT_THAT(UserRoutesOf(kTunnel), ElementsAre("10.2.0.0/255.255.0.0"));
}

// The report counts each command by its own answer: one refused route is the only one not added,
// and the save that followed it counts.
TEST_F(RouteJobTest, ARefusedCommandIsCountedAloneAndTheSaveStillCounts) {
  router_sim::Fault refused{.method = "POST", .path_prefix = "/rci/"};
  refused.refuse_command = 7;
  sim_.AddFault(refused);

  // Sixty routes need more than one batch, as a batch takes 50. The 59 added show that a refusal
  // neither spoils the rest of its own batch nor keeps the next one back.
  const JobReport report = Job().Add(kTunnel, {RouteFile(HostRoutes(60))});

  EXPECT_EQ(report.added, 59u);
  EXPECT_EQ(report.notAdded, 1u);
  EXPECT_TRUE(report.saved);
  EXPECT_FALSE(report.stopped);
  EXPECT_THAT(report.error.Text(), ::testing::HasSubstr("refused: ip route 10.9.0.6 255.255.255.255"));
  EXPECT_EQ(UserRoutesOf(kTunnel).size(), 59u);
  // The saved routes equal the running ones, so the save came after the last route that was
  // applied.
  EXPECT_EQ(sim_.SavedUserRoutes(), sim_.UserRoutes());
}

TEST_F(RouteJobTest, AStopIsReportedNotFailedAndWhatWasAppliedIsSaved) {
  const std::string file = RouteFile(HostRoutes(120));
  router_sim::Fault slowFirstBatch;
  slowFirstBatch.method = "POST";
  slowFirstBatch.path_prefix = "/rci/";
  // The delay holds the first batch at the router long enough for the stop to arrive while that
  // batch is still under way.
  slowFirstBatch.delay = std::chrono::milliseconds(300);
  sim_.AddFault(slowFirstBatch);
  sim_.ClearRequests();
  std::stop_source stop;
  JobReport report;
  // Read by the waiting loop while the job thread runs, hence atomic. It ends the loop if the job
  // finishes without posting a batch. The report itself needs no lock, as it is read only after
  // the join.
  std::atomic<bool> done{false};
  std::thread job([&] {
    report = Job(stop.get_token()).Add(kTunnel, {file});
    done = true;
  });
  while (!done && CommandBatches() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  stop.request_stop();
  stop.request_stop();  // twice is harmless
  job.join();

  EXPECT_TRUE(report.stopped);
  EXPECT_TRUE(report.saved);
  EXPECT_FALSE(report.error) << report.error.Text();
  // The batch under way is finished and counted, and no further one is started: 50 added, 120 - 50
  // = 70 not added. The save still goes out after the stop, so that the applied routes are kept.
  EXPECT_EQ(report.added, 50u);
  EXPECT_EQ(report.notAdded, 70u);
  EXPECT_EQ(UserRoutesOf(kTunnel).size(), 50u);
}

// Asks for the stop at one moment of the job: when a step of that kind has ended, or at the first
// count of that kind.
class StopAt final : public operation::ProgressSink {
 public:
  using Moment = std::variant<operation::StepKind, operation::CountKind>;
  explicit StopAt(Moment moment) : moment_(moment) {}

  // The token shares its state with stop_, so a stop asked for later, from within a callback,
  // reaches the job that holds this condition.
  operation::StopCondition Stop() const { return operation::StopCondition(stop_.get_token()); }

  void StepStarted(const operation::Step&) override {}
  void StepEnded(const operation::Step& step, std::chrono::milliseconds, const Error&) override {
    // The variants are equal only if they hold the same type and the same value, so a step kind is
    // not taken for a count kind with the same number.
    if (moment_ == Moment(step.kind)) stop_.request_stop();
  }
  void Noted(const operation::Note&) override {}
  void Counted(const operation::Count& count) override {
    // Further counts of this kind ask again, which has no effect on a stop source that was already
    // asked.
    if (moment_ == Moment(count.kind)) stop_.request_stop();
  }

 private:
  Moment moment_;
  std::stop_source stop_;
};

// `count` /32 routes 1.x.y.0, far enough apart that fitting half as many routes takes the planner a
// while.
std::string SpreadHostRoutes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += RouteLine(fmt::format("1.{}.{}.0", i / 256, i % 256), "255.255.255.255");
  return text;
}

// Once the list has arrived the guard is the first to look at the stop; the planner looks at it while
// it fills its tables. Either ends the job, add or sync, as stopped before anything is sent.
TEST_F(RouteJobTest, AStopWhileTheGuardOrThePlannerWorksEndsTheJobStoppedAndSendsNothing) {
  RouteListServer web(SpreadHostRoutes(8192));
  // The moment of the stop, the options that bring the job to the part under test, and the text by
  // which the error shows which part noticed the stop.
  struct Case {
    StopAt::Moment moment;
    RouteJobOptions options;
    const char* honouredBy;
  };
  // A stop at the end of the download is met by the guard before it has looked at a single route,
  // hence "0 of 8192". The second case sets a budget of half the routes to put the planner to
  // work, and stops at its first count.
  for (const Case& stop :
       {Case{operation::StepKind::FetchRouteList, {}, "(0 of 8192 routes guarded)"},
        Case{operation::CountKind::NetworksPlanned, {.maxRoutes = 4096}, "networks planned)"}}) {
    for (const bool sync : {false, true}) {
      // Each run needs a sink of its own, since a stop source that was asked once stays that way
      // and would end the next job at its start.
      StopAt sink(stop.moment);
      const RouteJob job(Session(), operation::OperationContext(sink, sink.Stop()));
      const std::vector<std::string> sources{web.Url("/list.bat")};
      const JobReport report =
          sync ? job.Sync(kTunnel, sources, stop.options) : job.Add(kTunnel, sources, stop.options);
      EXPECT_TRUE(report.stopped) << stop.honouredBy << (sync ? " in a sync" : " in an add");
      // Here the stop comes with an error text, whereas the stop in the middle of the sending
      // above is reported without one.
      EXPECT_THAT(report.error.Text(), ::testing::HasSubstr(stop.honouredBy));
      EXPECT_EQ(report.added, 0u);
      EXPECT_FALSE(report.saved);
    }
  }
  EXPECT_EQ(CommandBatches(), 0u);
}

TEST_F(RouteJobTest, StopBeforeTheJobStartsSendsNothing) {
  std::stop_source stop;
  stop.request_stop();
  const JobReport report = Job(stop.get_token()).Add(kTunnel, {RouteFile(HostRoutes(3))});
  // The stop was asked for before the job began, so not even the three routes of this small list
  // go out, and there is nothing to save.
  EXPECT_TRUE(report.error);
  EXPECT_FALSE(report.saved);
  EXPECT_EQ(CommandBatches(), 0u);
}

}  // namespace
}  // namespace mirelo::testing
