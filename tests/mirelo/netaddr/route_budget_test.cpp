/*
 * Checks PlanRouteBudget, which covers listed networks with a limited number of routes while
 * adding as few other addresses as it can. Among plans of equal cost it takes the one with fewer
 * routes, then the one with lower addresses. A table pins named cases, and a second test compares
 * the planner with an exhaustive search over small random lists. The last test follows progress
 * counts and a stop request on a large list.
 */
#include "mirelo/netaddr/route_budget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <set>
#include <tuple>

#include "mirelo/netaddr/prefix_aggregation.h"

namespace mirelo::netaddr {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

// Dereferences both optionals unchecked, so the text must parse and have an IPv4 form.
Ipv4Network Net(const char* text) {
  return *ParsePrefix(text)->AsIpv4Network();
}

std::vector<Ipv4Network> Nets(std::initializer_list<const char*> texts) {
  std::vector<Ipv4Network> networks;
  for (const char* text : texts) networks.push_back(Net(text));
  return networks;
}

// Runs the planner with its progress discarded and no stop set, for tests that look only at the
// outcome.
RoutePlanOutcome Plan(std::vector<Ipv4Network> listed, std::size_t maxRoutes,
                      std::vector<Ipv4Network> avoided = {}) {
  operation::NullProgress progress;
  return PlanRouteBudget(std::move(listed), {maxRoutes, std::move(avoided)},
                         operation::OperationContext(progress));
}

std::vector<Ipv4Network> SpecialPurpose() {
  return {kSpecialPurposeNetworks.begin(), kSpecialPurposeNetworks.end()};
}

// A smallestFeasible of 0 marks a case where a plan fits; otherwise it is the least number of
// routes that would do.
struct BudgetCase {
  const char* name;
  std::vector<Ipv4Network> listed;
  std::size_t maxRoutes;
  std::vector<Ipv4Network> avoided;
  std::vector<Ipv4Network> expected;  // empty when no plan fits
  uint64_t extra = 0;
  std::size_t smallestFeasible = 0;
};

// gtest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as raw bytes.
void PrintTo(const BudgetCase& budgetCase, std::ostream* out) {
  *out << budgetCase.name;
}

class RouteBudgetTable : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(RouteBudgetTable, PlansTheFewestExtraAddresses) {
  const BudgetCase& c = GetParam();
  const RoutePlanOutcome outcome = Plan(c.listed, c.maxRoutes, c.avoided);
  EXPECT_EQ(outcome.smallestFeasible, c.smallestFeasible);
  // When no plan fits, the message must name the same number, and there are no routes to compare.
  if (c.smallestFeasible != 0) {
    EXPECT_THAT(outcome.error.Text(),
                HasSubstr(fmt::format("the fewest that can are {}", c.smallestFeasible)));
    return;
  }
  ASSERT_FALSE(outcome.error) << outcome.error.Text();
  EXPECT_THAT(outcome.plan.routes, ElementsAreArray(c.expected));
  EXPECT_EQ(outcome.plan.extraAddresses, c.extra);
}

// In FewestRoutesAmongEqualExtra the networks hold 32 + 16 + 64 = 112 addresses, so the /25 with
// its 128 adds 16. In AvoidedAddressBlocksAWidening the lower /25 would add .96 to .127, which
// includes the avoided .100, so the upper pair is joined and adds .160 to .191.
INSTANTIATE_TEST_SUITE_P(
    Cases, RouteBudgetTable,
    ::testing::Values(
        BudgetCase{"Empty", {}, 0, {}, {}},
        // Nested and duplicate networks merge exactly; a budget that holds them changes nothing.
        BudgetCase{"BudgetThatHoldsTheExactMergeKeepsIt",
                   Nets({"198.51.100.64/26", "198.51.100.0/26", "198.51.100.0/28", "198.51.100.192/26",
                         "198.51.100.192/26"}),
                   2,
                   {},
                   Nets({"198.51.100.0/25", "198.51.100.192/26"})},
        // Joining the first two adds 48 addresses; any join with the third adds more.
        BudgetCase{"JoinsTheCheapestNeighbours",
                   Nets({"198.51.100.0/26", "198.51.100.64/28", "198.51.100.192/26"}),
                   2,
                   {},
                   Nets({"198.51.100.0/25", "198.51.100.192/26"}),
                   48},
        // Both joins add 32 addresses: the lower one is taken.
        BudgetCase{"EqualJoinsTakeTheLowerAddresses",
                   Nets({"198.51.100.0/26", "198.51.100.64/27", "198.51.100.128/27", "198.51.100.192/26"}),
                   3,
                   {},
                   Nets({"198.51.100.0/25", "198.51.100.128/27", "198.51.100.192/26"}),
                   32},
        BudgetCase{"AvoidedAddressBlocksAWidening",
                   Nets({"198.51.100.0/26", "198.51.100.64/27", "198.51.100.128/27", "198.51.100.192/26"}), 3,
                   Nets({"198.51.100.100/32"}),
                   Nets({"198.51.100.0/26", "198.51.100.64/27", "198.51.100.128/25"}), 32},
        // One route or two add the same 16 addresses: one it is.
        BudgetCase{"FewestRoutesAmongEqualExtra",
                   Nets({"198.51.100.0/27", "198.51.100.48/28", "198.51.100.64/26"}),
                   2,
                   {},
                   Nets({"198.51.100.0/25"}),
                   16},
        // Widening the first two adds 8 addresses, as does joining the last four: the latter leaves
        // fewer routes, though the former starts lower.
        BudgetCase{"FewestRoutesBeforeLowestAddresses",
                   Nets({"198.51.100.0/29", "198.51.100.16/28", "198.51.100.128/26", "198.51.100.192/27",
                         "198.51.100.232/29", "198.51.100.240/28"}),
                   5,
                   {},
                   Nets({"198.51.100.0/29", "198.51.100.16/28", "198.51.100.128/25"}),
                   8},
        // Two plans of six routes add 3 addresses: one joins .64/31 with .68/30 and .128/31 with
        // .130/32, the other .64/31 with .68/30 and .96/30 up to .104/29. The plan that first routes
        // .64/29 is the lower.
        BudgetCase{"LowestAddressesDecideDeepInside",
                   Nets({"198.51.100.0/26", "198.51.100.64/31", "198.51.100.68/30", "198.51.100.96/30",
                         "198.51.100.100/32", "198.51.100.104/29", "198.51.100.128/31", "198.51.100.130/32"}),
                   6,
                   {},
                   Nets({"198.51.100.0/26", "198.51.100.64/29", "198.51.100.96/30", "198.51.100.100/32",
                         "198.51.100.104/29", "198.51.100.128/30"}),
                   3},
        BudgetCase{"ListedInsideAvoidedRangeIsNeverWidened",
                   Nets({"10.1.0.0/16", "10.3.0.0/16", "11.0.0.0/16"}),
                   2,
                   SpecialPurpose(),
                   {},
                   0,
                   3},
        // 8.0.0.0/6 holds all of 10.0.0.0/8: joining it with 12.0.0.0/8 adds only 13.0.0.0-15.255.255.255.
        BudgetCase{"ListedCoverOfAvoidedRangeMayBeWidened", Nets({"8.0.0.0/6", "12.0.0.0/8"}), 1,
                   SpecialPurpose(), Nets({"8.0.0.0/5"}), 3 * (uint64_t{1} << 24)},
        BudgetCase{"NeverTheDefaultRoute", Nets({"1.0.0.0/8", "200.0.0.0/8"}), 1, {}, {}, 0, 2},
        BudgetCase{"NoRouteAtAll", Nets({"1.0.0.0/8"}), 0, {}, {}, 0, 1}),
    [](const ::testing::TestParamInfo<BudgetCase>& param) { return std::string(param.param.name); });

// --- the exhaustive search the planner is checked against ---

uint64_t SizeOf(const Ipv4Network& network) {
  return uint64_t{1} << (32 - network.length);
}

// The length test is needed because Contains looks at one address: a /28 contains the first
// address of a /24 that starts at the same place. A network holds itself.
bool Holds(const Ipv4Network& outer, const Ipv4Network& inner) {
  return outer.length <= inner.length && outer.Contains(inner.address);
}

bool AnyHolds(const std::vector<Ipv4Network>& networks, uint32_t address) {
  return std::any_of(networks.begin(), networks.end(),
                     [&](const Ipv4Network& n) { return n.Contains(address); });
}

// Whether the route adds an address that lies in an avoided network (the avoided networks here are
// small, so their addresses are walked one by one).
bool AddsAvoided(const Ipv4Network& route, const std::vector<Ipv4Network>& listed,
                 const std::vector<Ipv4Network>& avoided) {
  for (const Ipv4Network& network : avoided) {
    // Two prefixes are either nested or disjoint, so if neither holds the other they share no
    // address.
    if (!Holds(route, network) && !Holds(network, route)) continue;
    const Ipv4Network& inner = route.length >= network.length ? route : network;
    for (uint64_t address = inner.address; address <= inner.Last(); ++address) {
      // An avoided address that is listed anyway is not added by the route.
      if (!AnyHolds(listed, static_cast<uint32_t>(address))) return true;
    }
  }
  return false;
}

struct Candidate {
  Ipv4Network route;
  uint64_t extra = 0;
};

// Every route a plan may have: each listed network, and each prefix (not the default route) around
// two or more of them that lies inside none of them and adds no avoided address.
std::vector<Candidate> Candidates(const std::vector<Ipv4Network>& listed,
                                  const std::vector<Ipv4Network>& avoided) {
  // A set, because nearby networks share their wider prefixes and each is to be tried once.
  std::set<std::pair<uint32_t, int>> prefixes;
  for (const Ipv4Network& network : listed) {
    // Starting at 1 leaves out the default route and keeps the shift below 32 bits.
    for (int length = 1; length <= network.length; ++length) {
      prefixes.insert({network.address & (UINT32_MAX << (32 - length)), length});
    }
  }
  std::vector<Candidate> candidates;
  for (const auto& [address, length] : prefixes) {
    const Ipv4Network route{address, length};
    uint64_t held = 0;
    int count = 0;
    bool inside = false;
    for (const Ipv4Network& network : listed) {
      // The comma puts both updates under the one if. No address is counted twice, because the
      // listed networks are disjoint after the exact merge.
      if (Holds(route, network)) held += SizeOf(network), ++count;
      inside = inside || (Holds(network, route) && network != route);
    }
    const bool isListed = std::find(listed.begin(), listed.end(), route) != listed.end();
    // A listed network passes even if it is avoided, since it adds nothing. Another prefix must
    // hold two networks: around a single one it would add addresses without saving a route.
    if (inside || (!isListed && (count < 2 || AddsAvoided(route, listed, avoided)))) continue;
    // A /25 around a /26 and a /28 adds 128 - 64 - 16 = 48; a listed network adds 0.
    candidates.push_back({route, SizeOf(route) - held});
  }
  return candidates;
}

struct Best {
  // Tuples compare from left to right: extra addresses, number of routes, then the routes in
  // address order. The starting key is larger than that of a real plan, so the first plan found
  // replaces it.
  std::tuple<uint64_t, std::size_t, std::vector<std::pair<uint32_t, int>>> key{UINT64_MAX, 0, {}};
  std::vector<Ipv4Network> routes;
  std::size_t fewestRoutes = SIZE_MAX;
};

// Tries every set of disjoint candidates that covers the listed networks, in address order.
void Search(const std::vector<Ipv4Network>& listed, const std::vector<Candidate>& candidates,
            std::size_t maxRoutes, std::size_t next, std::vector<const Candidate*>& chosen, Best& best) {
  if (next == listed.size()) {
    // Updated before the budget check, so that a round without a fitting plan still learns the
    // smallest number that would do.
    best.fewestRoutes = std::min(best.fewestRoutes, chosen.size());
    if (chosen.size() > maxRoutes) return;
    uint64_t extra = 0;
    std::vector<std::pair<uint32_t, int>> order;
    std::vector<Ipv4Network> routes;
    for (const Candidate* candidate : chosen) {
      extra += candidate->extra;
      order.emplace_back(candidate->route.address, candidate->route.length);
      routes.push_back(candidate->route);
    }
    auto key = std::make_tuple(extra, chosen.size(), order);
    // The whole struct is replaced, so fewestRoutes has to be carried over.
    if (key < best.key) best = {std::move(key), routes, best.fewestRoutes};
    return;
  }
  for (const Candidate& candidate : candidates) {
    if (!Holds(candidate.route, listed[next])) continue;
    // The route reaches listed[next], which lies beyond the last chosen route, so starting at or
    // before that route's end means an overlap.
    if (!chosen.empty() && candidate.route.address <= chosen.back()->route.Last()) continue;
    // One route may hold several listed networks; these are neighbours because the list is sorted
    // by address.
    std::size_t after = next;
    while (after < listed.size() && Holds(candidate.route, listed[after])) ++after;
    // Push, recurse and pop leave chosen unchanged for the next candidate. The pointers need
    // candidates to stay unmodified during the search.
    chosen.push_back(&candidate);
    Search(listed, candidates, maxRoutes, after, chosen, best);
    chosen.pop_back();
  }
}

// Short lists keep the exhaustive search affordable. The planner must return the very same routes,
// not just a plan of equal cost.
TEST(PlanRouteBudget, MatchesAnExhaustiveSearchOnRandomLists) {
  constexpr uint32_t kBase = 0xC6336400;  // 198.51.100.0/24
  std::mt19937 random(25);
  std::uniform_int_distribution<int> listedCounts(1, 8);
  std::uniform_int_distribution<int> avoidedCounts(0, 2);
  std::uniform_int_distribution<std::size_t> budgets(1, 8);
  // Half the rounds in a /26 with networks of 4 addresses or fewer, where equal plans abound.
  const auto randomNetworks = [&](int count, int spanLength) {
    // Lengths are at least two bits longer than the span, so a /24 span draws /26 to /32.
    std::uniform_int_distribution<int> lengths(spanLength + 2, 32);
    std::uniform_int_distribution<uint32_t> offsets(0, (uint32_t{1} << (32 - spanLength)) - 1);
    std::vector<Ipv4Network> networks;
    for (; count > 0; --count) {
      const int length = lengths(random);
      networks.push_back({(kBase + offsets(random)) & (UINT32_MAX << (32 - length)), length});
    }
    return networks;
  };
  for (int round = 0; round < 4000; ++round) {
    const int spanLength = round % 2 == 0 ? 24 : 26;
    const std::vector<Ipv4Network> listed = randomNetworks(listedCounts(random), spanLength);
    const std::vector<Ipv4Network> avoided = randomNetworks(avoidedCounts(random), spanLength);
    const std::size_t maxRoutes = budgets(random);
    // The search needs sorted, disjoint networks, while the planner is given the raw list.
    const std::vector<Ipv4Network> merged = AggregateExact(listed);

    Best best;
    std::vector<const Candidate*> chosen;
    Search(merged, Candidates(merged, avoided), maxRoutes, 0, chosen, best);
    const RoutePlanOutcome outcome = Plan(listed, maxRoutes, avoided);

    SCOPED_TRACE(::testing::Message() << "round " << round << ", budget " << maxRoutes);
    // At least one network is listed, so a fitting plan has a route and an empty result means that
    // none fits.
    if (best.routes.empty()) {
      EXPECT_EQ(outcome.smallestFeasible, best.fewestRoutes);
      EXPECT_TRUE(outcome.error);
      continue;
    }
    ASSERT_FALSE(outcome.error) << outcome.error.Text();
    ASSERT_THAT(outcome.plan.routes, ElementsAreArray(best.routes));
    const RoutePlan& plan = outcome.plan;
    EXPECT_EQ(plan.extraAddresses, std::get<0>(best.key));
    EXPECT_EQ(plan.routesBefore, merged.size());
    uint64_t widened = 0;
    // A widening is a route the exact merge did not have. Together they must account for all added
    // addresses, with the largest first.
    for (const Widening& widening : plan.widenings) {
      EXPECT_TRUE(std::find(merged.begin(), merged.end(), widening.route) == merged.end());
      widened += widening.extraAddresses;
    }
    EXPECT_EQ(widened, plan.extraAddresses);
    EXPECT_TRUE(std::is_sorted(
        plan.widenings.begin(), plan.widenings.end(),
        [](const Widening& a, const Widening& b) { return a.extraAddresses > b.extraAddresses; }));
  }
}

// Host routes spread far apart: enough work that the planner looks at the stop before it ends.
std::vector<Ipv4Network> SpreadHosts(uint32_t count) {
  std::vector<Ipv4Network> hosts;
  for (uint32_t i = 0; i < count; ++i) hosts.push_back({0x01000000 + i * 256, 32});
  return hosts;
}

// Keeps the counts in order of arrival and ignores the other events.
class CountRecorder final : public operation::ProgressSink {
 public:
  void StepStarted(const operation::Step&) override {}
  void StepEnded(const operation::Step&, std::chrono::milliseconds, const Error&) override {}
  void Noted(const operation::Note&) override {}
  void Counted(const operation::Count& count) override { counts.push_back(count); }
  std::vector<operation::Count> counts;
};

// The budget is half the number of hosts, so the planner cannot keep the list as it is. Three
// counts or more show progress between the first at 0 and the last at 8192.
TEST(PlanRouteBudget, ReportsProgressAndHonoursTheStop) {
  CountRecorder recorder;
  const RoutePlanOutcome planned =
      PlanRouteBudget(SpreadHosts(8192), {4096, {}}, operation::OperationContext(recorder));
  ASSERT_FALSE(planned.error) << planned.error.Text();
  EXPECT_EQ(planned.plan.RoutesAfter(), 4096u);
  ASSERT_GE(recorder.counts.size(), 3u);
  EXPECT_EQ(recorder.counts.front().done, 0u);
  EXPECT_EQ(recorder.counts.back().done, 8192u);
  EXPECT_EQ(recorder.counts.back().total, 8192u);

  std::stop_source stop;
  // Requested before the call, so the planner meets it while working; the outcome must then hold
  // an error and no partial routes.
  stop.request_stop();
  operation::NullProgress progress;
  const RoutePlanOutcome stopped =
      PlanRouteBudget(SpreadHosts(8192), {4096, {}},
                      operation::OperationContext(progress, operation::StopCondition(stop.get_token())));
  EXPECT_THAT(stopped.error.Text(), HasSubstr("the operation was stopped"));
  EXPECT_TRUE(stopped.plan.routes.empty());
}

}  // namespace
}  // namespace mirelo::netaddr
