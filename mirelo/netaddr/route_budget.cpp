/*
 * Fits a list of networks into a budget of routes. Exact merging comes first and suffices when its
 * result already fits. Otherwise the merged networks become a trie, its nodes are marked as
 * allowed or not to be one route, and the fewest routes possible are held against the budget
 * before the tables choose the plan with the fewest extra addresses. The steps depend on the
 * merged list being sorted and disjoint.
 */
#include "mirelo/netaddr/route_budget.h"

#include <algorithm>
#include <utility>

#include "mirelo/netaddr/prefix_aggregation.h"
#include "mirelo/netaddr/route_budget_tables.h"

namespace mirelo::netaddr {
namespace {

// A range of addresses, both ends included; 64 bits so that the end of the address space plus one
// still fits.
struct AddressRange {
  uint64_t first = 0;
  uint64_t last = 0;
};

// The addresses of the avoided networks that no listed network holds, as sorted disjoint ranges.
std::vector<AddressRange> UnlistedAvoided(std::vector<Ipv4Network> avoided,
                                          const std::vector<Ipv4Network>& listed) {
  std::vector<AddressRange> ranges;
  // The first listed network that can still reach the avoided one. The inner loop leaves it in
  // place, since one listed network may span several avoided ones.
  std::size_t next = 0;
  for (const Ipv4Network& network : AggregateExact(std::move(avoided))) {
    uint64_t from = network.address;
    const uint64_t last = network.Last();
    while (next < listed.size() && listed[next].Last() < from) ++next;
    for (std::size_t i = next; from <= last && i < listed.size() && listed[i].address <= last; ++i) {
      if (listed[i].address > from) ranges.push_back({from, listed[i].address - uint64_t{1}});
      from = uint64_t{listed[i].Last()} + 1;
    }
    if (from <= last) ranges.push_back({from, last});
  }
  return ranges;
}

bool Touches(const std::vector<AddressRange>& ranges, const Ipv4Network& network) {
  // Sorted disjoint ranges also end in order, so the first one that ends at or after the network's
  // start decides: if it begins past the network's end, so do the later ones.
  const auto after = std::partition_point(
      ranges.begin(), ranges.end(), [&](const AddressRange& range) { return range.last < network.address; });
  return after != ranges.end() && after->first <= network.Last();
}

// Which trie nodes may become a route of their own: the listed networks, and the branches that are
// not the default route and add no avoided address.
std::vector<bool> AllowedRoutes(const std::vector<PrefixTrieNode>& trie,
                                const std::vector<AddressRange>& unlistedAvoided) {
  std::vector<bool> allowed(trie.size());
  for (std::size_t v = 0; v < trie.size(); ++v) {
    const PrefixTrieNode& node = trie[v];
    // A leaf is allowed even inside an avoided network, as it adds no address.
    allowed[v] = node.IsLeaf() || (node.prefix.length > 0 && !Touches(unlistedAvoided, node.prefix));
  }
  return allowed;
}

// The fewest routes any plan needs: every allowed widening taken as high up as it goes.
std::size_t FewestRoutes(const std::vector<PrefixTrieNode>& trie, const std::vector<bool>& allowed) {
  std::vector<std::size_t> fewest(trie.size());
  for (std::size_t v = 0; v < trie.size(); ++v) {
    // The children come earlier in the trie, so their counts are ready. A forbidden branch over an
    // allowed branch and a leaf needs 1 + 1 = 2 routes.
    fewest[v] = allowed[v] ? 1 : fewest[trie[v].lower] + fewest[trie[v].upper];
  }
  return fewest.back();
}

uint64_t AddressCount(const std::vector<Ipv4Network>& networks) {
  uint64_t count = 0;
  for (const Ipv4Network& network : networks) count += uint64_t{1} << (32 - network.length);
  return count;
}

void SortWidestFirst(std::vector<Widening>& widenings) {
  std::sort(widenings.begin(), widenings.end(), [](const Widening& left, const Widening& right) {
    if (left.extraAddresses != right.extraAddresses) return left.extraAddresses > right.extraAddresses;
    return left.route.address < right.route.address;
  });
}

}  // namespace

RoutePlanOutcome PlanRouteBudget(std::vector<Ipv4Network> listed, const RouteBudgetOptions& options,
                                 const operation::OperationContext& ctx) {
  RoutePlanOutcome outcome;
  RoutePlan& plan = outcome.plan;
  const std::vector<Ipv4Network> merged = AggregateExact(std::move(listed));
  plan.listedAddresses = AddressCount(merged);
  plan.routesBefore = merged.size();
  // An empty list ends here too, so the trie below has a root for FewestRoutes to read with
  // back().
  if (merged.size() <= options.maxRoutes) {
    plan.routes = merged;
    return outcome;
  }

  const std::vector<PrefixTrieNode> trie = BuildPrefixTrie(merged);
  const std::vector<bool> allowed = AllowedRoutes(trie, UnlistedAvoided(options.avoided, merged));
  const std::size_t fewest = FewestRoutes(trie, allowed);
  // Must come before the tables, which require a budget that some plan can meet.
  if (fewest > options.maxRoutes) {
    outcome.error = Error::Format(
        "{} routes cannot cover the lists without widening into avoided networks; the fewest that can are {}",
        options.maxRoutes, fewest);
    outcome.smallestFeasible = fewest;
    return outcome;
  }
  // A node has up to maxRoutes ranked plans, and a rank must fit into the low kRankBits bits of a
  // table entry.
  if (options.maxRoutes > RouteBudgetTables::kMaxRoutes) {
    outcome.error = Error::Format("a budget of {} routes is more than the planner can weigh ({})",
                                  options.maxRoutes, RouteBudgetTables::kMaxRoutes);
    return outcome;
  }

  // The tables keep references to the trie and the allowed flags, so both must outlive them.
  RouteBudgetTables tables(trie, allowed, options.maxRoutes);
  if (Error stopped = tables.Fill(ctx)) {
    outcome.error = stopped;
    return outcome;
  }
  tables.ChooseRoutes(plan.routes, plan.widenings);
  // The chosen routes are disjoint, so no added address is counted twice.
  for (const Widening& widening : plan.widenings) plan.extraAddresses += widening.extraAddresses;
  SortWidestFirst(plan.widenings);
  return outcome;
}

}  // namespace mirelo::netaddr
