#include "mirelo/netaddr/route_budget_tables.h"

#include <algorithm>

namespace mirelo::netaddr {
namespace {

constexpr uint64_t kRankMask = (uint64_t{1} << RouteBudgetTables::kRankBits) - 1;
// More extra addresses than any plan can add (the address space holds 2^32): no plan. Two of them
// added, shifted above the rank, still fit into 64 bits.
constexpr uint64_t kNoExtra = uint64_t{1} << 33;
constexpr uint64_t kUnreachable = kNoExtra << RouteBudgetTables::kRankBits;
// How much work (pairs of child budgets weighed) passes between two looks at the stop.
constexpr uint64_t kWorkPerCheck = uint64_t{1} << 22;

// Sort keys of a node's plans: the node as one route before any split, and splits before budgets
// that have no plan.
constexpr uint64_t kSplitPlan = uint64_t{1} << 60;
constexpr uint64_t kNoPlan = uint64_t{2} << 60;

}  // namespace

RouteBudgetTables::RouteBudgetTables(const std::vector<PrefixTrieNode>& trie,
                                     const std::vector<bool>& allowed, std::size_t maxRoutes)
    : trie_(trie), allowed_(allowed), maxRoutes_(static_cast<uint32_t>(maxRoutes)), slices_(trie.size()) {
  std::size_t offset = 0;
  for (std::size_t v = 0; v < trie.size(); ++v) {
    slices_[v] = {offset, std::min(trie[v].networks, maxRoutes_)};
    offset += slices_[v].budgets + 1;
  }
  entries_.assign(offset, kUnreachable);
  choices_.assign(offset, 0);
  byRank_.assign(offset, 0);
}

Error RouteBudgetTables::Fill(const operation::OperationContext& ctx) {
  const std::size_t total = trie_.back().networks;
  std::size_t planned = 0;
  uint64_t work = 0;
  ctx.Progress().Counted({operation::CountKind::NetworksPlanned, 0, total});
  for (uint32_t v = 0; v < trie_.size(); ++v) {
    if (trie_[v].IsLeaf()) {
      FillLeaf(v);
      ++planned;
      ++work;
    } else {
      work += FillBranch(v);
    }
    if (work < kWorkPerCheck) continue;
    work = 0;
    if (Error stopped = ctx.Stop().Check(fmt::format("{} of {} networks planned", planned, total)))
      return stopped;
    ctx.Progress().Counted({operation::CountKind::NetworksPlanned, planned, total});
  }
  ctx.Progress().Counted({operation::CountKind::NetworksPlanned, total, total});
  return {};
}

void RouteBudgetTables::FillLeaf(uint32_t v) {
  const Slice& slice = slices_[v];
  entries_[slice.offset + 1] = 0;  // no extra addresses, rank 0
  byRank_[slice.offset] = 1;
}

uint64_t RouteBudgetTables::FillBranch(uint32_t v) {
  const PrefixTrieNode& node = trie_[v];
  std::vector<uint64_t> split(slices_[v].budgets + 1, kUnreachable);
  SplitChildren(node, split);
  RankPlans(v, split);
  return uint64_t{slices_[node.lower].budgets} * slices_[node.upper].budgets;
}

// split[k]: the best split of at most k routes between the children, as the extra addresses above
// the rank of the lower child's plan. The lowest entry is the fewest extra addresses, then the lowest
// lower plan; a budget that gives the lower child the same plan as a smaller one leaves the upper
// child fewer routes, so it never wins.
void RouteBudgetTables::SplitChildren(const PrefixTrieNode& node, std::vector<uint64_t>& split) const {
  const Slice& lower = slices_[node.lower];
  const Slice& upper = slices_[node.upper];
  const uint64_t* lowerEntries = entries_.data() + lower.offset;
  std::vector<uint64_t> upperExtra(upper.budgets + 1);
  for (uint32_t j = 0; j <= upper.budgets; ++j) upperExtra[j] = entries_[upper.offset + j] & ~kRankMask;
  const auto budgets = static_cast<uint32_t>(split.size() - 1);

  for (uint32_t i = 1; i <= lower.budgets && i < budgets; ++i) {
    const uint64_t lowerEntry = lowerEntries[i];
    if (lowerEntry >= kUnreachable) continue;
    const uint32_t last = std::min(upper.budgets, budgets - i);
    uint64_t* out = split.data() + i;
    for (uint32_t j = 1; j <= last; ++j) out[j] = std::min(out[j], lowerEntry + upperExtra[j]);
  }
  for (uint32_t k = 2; k <= budgets; ++k) split[k] = std::min(split[k], split[k - 1]);
  for (uint64_t& entry : split) {
    if (entry >> kRankBits >= kNoExtra) entry = kUnreachable;
  }
}

void RouteBudgetTables::RankPlans(uint32_t v, const std::vector<uint64_t>& split) {
  const PrefixTrieNode& node = trie_[v];
  const Slice& slice = slices_[v];
  const Slice& lower = slices_[node.lower];
  const Slice& upper = slices_[node.upper];
  const uint64_t ownExtra = node.Size() - node.coveredAddresses;

  // The plan of each budget, with the key that orders it among the node's plans.
  std::vector<std::pair<uint64_t, uint32_t>> keys;
  keys.reserve(slice.budgets);
  for (uint32_t k = 1; k <= slice.budgets; ++k) {
    const uint64_t splitExtra = split[k] >> kRankBits;
    uint64_t extra = ownExtra;
    uint32_t choice = 0;
    uint64_t key = 0;
    if (allowed_[v] && ownExtra <= splitExtra) {
      // The node as one route: lower than any split, whose first route lies inside it.
    } else if (split[k] == kUnreachable) {
      extra = kNoExtra;
      key = kNoPlan;
    } else {
      const uint64_t lowerRank = split[k] & kRankMask;
      choice = byRank_[lower.offset + lowerRank];
      const uint64_t upperRank = entries_[upper.offset + UpperBudget(node, k, choice)] & kRankMask;
      extra = splitExtra;
      key = kSplitPlan | lowerRank << kRankBits | upperRank;
    }
    choices_[slice.offset + k] = choice;
    entries_[slice.offset + k] = extra << kRankBits;
    keys.emplace_back(key, k);
  }
  std::sort(keys.begin(), keys.end());
  for (uint32_t rank = 0; rank < keys.size(); ++rank) {
    entries_[slice.offset + keys[rank].second] |= rank;
    byRank_[slice.offset + rank] = keys[rank].second;
  }
}

// The upper child's budget when the lower one takes `lowerBudget` of k: all the rest, as far as the
// upper child has use for it.
uint32_t RouteBudgetTables::UpperBudget(const PrefixTrieNode& node, uint32_t k, uint32_t lowerBudget) const {
  return std::min(k - lowerBudget, slices_[node.upper].budgets);
}

void RouteBudgetTables::ChooseRoutes(std::vector<Ipv4Network>& routes,
                                     std::vector<Widening>& widenings) const {
  const auto root = static_cast<uint32_t>(trie_.size() - 1);
  const Slice& slice = slices_[root];
  const uint64_t fewestExtra = entries_[slice.offset + slice.budgets] >> kRankBits;
  uint32_t k = 1;
  while (entries_[slice.offset + k] >> kRankBits != fewestExtra) ++k;
  Collect(root, k, routes, widenings);
}

void RouteBudgetTables::Collect(uint32_t v, uint32_t k, std::vector<Ipv4Network>& routes,
                                std::vector<Widening>& widenings) const {
  const PrefixTrieNode& node = trie_[v];
  if (node.IsLeaf()) {
    routes.push_back(node.prefix);
    return;
  }
  const uint32_t lowerBudget = choices_[slices_[v].offset + k];
  if (lowerBudget == 0) {
    routes.push_back(node.prefix);
    widenings.push_back({node.prefix, node.Size() - node.coveredAddresses});
    return;
  }
  Collect(node.lower, lowerBudget, routes, widenings);
  Collect(node.upper, UpperBudget(node, k, lowerBudget), routes, widenings);
}

}  // namespace mirelo::netaddr
