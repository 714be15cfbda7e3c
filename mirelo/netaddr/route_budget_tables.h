#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/netaddr/prefix_trie.h"
#include "mirelo/netaddr/route_budget.h"
#include "mirelo/operation/context.h"

namespace mirelo::netaddr {

// The route planner's tables over the trie of the listed networks.
//
// For every node and every budget k up to min(its networks, the budget), the fewest extra addresses
// that cover the node's networks with at most k routes, and the lowest such plan (the order of
// PlanRouteBudget, applied to the node's routes). A branch's entry is the best split of k between
// its two children, or the branch itself as one route when it is allowed and adds no more.
//
// A node's plans for all its budgets are ranked by that order, so that a parent compares two plans
// of a child by rank alone. A table entry packs the extra addresses above the rank:
// extra << kRankBits | rank. Among equal plans the smallest budget ranks first: the one that leaves
// the other child the most routes.
class RouteBudgetTables {
 public:
  static constexpr int kRankBits = 29;
  static constexpr std::size_t kMaxRoutes = (std::size_t{1} << kRankBits) - 1;

  // `allowed` says which nodes may be a route of their own. The budget is at least the fewest
  // routes any plan needs, and at most kMaxRoutes.
  RouteBudgetTables(const std::vector<PrefixTrieNode>& trie, const std::vector<bool>& allowed,
                    std::size_t maxRoutes);

  // Fills the tables, children before parents, reporting progress and ending early when the
  // context asks to stop (then the error says so).
  [[nodiscard]] Error Fill(const operation::OperationContext& ctx);

  // The chosen routes, by address, and the widenings among them.
  void ChooseRoutes(std::vector<Ipv4Network>& routes, std::vector<Widening>& widenings) const;

 private:
  // One node's slice of the tables: entry k for k = 0 .. budgets (k = 0 is never reachable).
  struct Slice {
    std::size_t offset = 0;
    uint32_t budgets = 0;
  };

  void FillLeaf(uint32_t v);
  // Returns the work done: the pairs of child budgets weighed.
  uint64_t FillBranch(uint32_t v);
  void SplitChildren(const PrefixTrieNode& node, std::vector<uint64_t>& split) const;
  void RankPlans(uint32_t v, const std::vector<uint64_t>& split);
  uint32_t UpperBudget(const PrefixTrieNode& node, uint32_t k, uint32_t lowerBudget) const;
  void Collect(uint32_t v, uint32_t k, std::vector<Ipv4Network>& routes,
               std::vector<Widening>& widenings) const;

  const std::vector<PrefixTrieNode>& trie_;
  const std::vector<bool>& allowed_;
  uint32_t maxRoutes_;
  std::vector<Slice> slices_;
  std::vector<uint64_t> entries_;  // extra << kRankBits | rank
  std::vector<uint32_t> choices_;  // the lower child's budget, or 0 when the node is one route
  std::vector<uint32_t> byRank_;   // the budget of each rank
};

}  // namespace mirelo::netaddr
