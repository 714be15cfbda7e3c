#include "mirelo/mirelorestapi/ip/route_job.h"

#include <algorithm>
#include <unordered_set>

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"
#include "mirelo/mirelorestapi/ip/route_commands.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/netaddr/coverage_index.h"
#include "mirelo/netaddr/prefix_aggregation.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::ParseRequest;
using mirelorestapimodels::RciIpRoute;
using netaddr::Ipv4Network;
using operation::StepKind;

struct NetworkHash {
  std::size_t operator()(const Ipv4Network& network) const {
    return std::hash<uint64_t>{}((uint64_t{network.address} << 8) | static_cast<uint64_t>(network.length));
  }
};
using NetworkSet = std::unordered_set<Ipv4Network, NetworkHash>;

// Every source read and parsed, in the order given.
struct ListedRoutes {
  std::vector<SourceRoutes> sources;
  Error unreadable;  // the read failures, combined
};

ListedRoutes LoadSources(const std::vector<std::string>& sources, const operation::OperationContext& ctx,
                         const RouteJobOptions& options) {
  ListedRoutes listed;
  for (const std::string& source : sources) {
    // A source that fails stays in the list with its error in its preview, and loading goes on.
    // One pass therefore reports all read failures, and the caller decides whether they stop the
    // job.
    listed.sources.push_back(LoadRouteSource(source, ctx, options.downloads));
    listed.unreadable = Append(listed.unreadable, listed.sources.back().preview.error);
  }
  return listed;
}

// Fills each source's counts, line by line: a route the guard leaves out counts as guarded, whether or
// not the interface routes it; each other route as covered by what the interface has, or as new.
std::vector<SourcePreview> CountAgainst(std::vector<SourceRoutes>& sources,
                                        const netaddr::CoverageIndex& existing,
                                        const std::vector<GuardedRoute>& guarded) {
  NetworkSet leftOut;
  for (const GuardedRoute& route : guarded) leftOut.insert(route.route);
  std::vector<SourcePreview> previews;
  for (SourceRoutes& source : sources) {
    SourcePreview& preview = source.preview;
    for (const Ipv4Network& route : source.routes) {
      ++(leftOut.contains(route)  ? preview.guardedRoutes
         : existing.Covers(route) ? preview.covered
                                  : preview.fresh);
    }
    previews.push_back(std::move(preview));
  }
  return previews;
}

// The routes of all sources the predicate keeps, each once, by address.
template <typename Keep>
std::vector<Ipv4Network> DistinctRoutes(const std::vector<SourceRoutes>& sources, Keep keep) {
  std::vector<Ipv4Network> routes;
  for (const SourceRoutes& source : sources)
    std::copy_if(source.routes.begin(), source.routes.end(), std::back_inserter(routes), keep);
  const auto key = [](const Ipv4Network& route) { return std::pair(route.address, route.length); };
  std::ranges::sort(routes, {}, key);
  // std::unique rather than the ranges one, whose subrange clang 14 cannot build on GCC 12's library.
  routes.erase(std::unique(routes.begin(), routes.end(),
                           [&key](const Ipv4Network& a, const Ipv4Network& b) { return key(a) == key(b); }),
               routes.end());
  return routes;
}

std::vector<Ipv4Network> MaybeAggregate(std::vector<Ipv4Network> routes, RouteJobOptions options) {
  return options.aggregate ? netaddr::AggregateExact(std::move(routes)) : routes;
}

// The listed routes a job works with once the guard had its say, without those inside a wider one,
// and the routes the guard names.
struct GuardedRoutes {
  std::vector<Ipv4Network> routes;
  std::vector<GuardedRoute> guarded;
};

// The guard judges each listed route by itself, before any merging: a route inside a wider one that
// the guard leaves out is kept when it overlaps no guarded network itself.
Result<GuardedRoutes> ApplyGuard(std::vector<Ipv4Network> distinct,
                                 const std::vector<GuardedNetwork>& networks, RouteJobOptions options,
                                 const operation::OperationContext& ctx) {
  if (options.includeGuarded) return {{netaddr::DropContained(std::move(distinct)), {}}, {}};
  Result<GuardSplit> split = SplitGuarded(distinct, networks, ctx);
  if (split.error) return {{}, split.error};
  return {{netaddr::DropContained(std::move(split.value.kept)), std::move(split.value.leftOut)}, {}};
}

// The routes a job sends, merged as asked or fitted into the budget, and the budget's cost.
struct FittedRoutes {
  std::vector<Ipv4Network> routes;
  std::optional<BudgetCost> budget;
};

BudgetCost CostOf(const netaddr::RoutePlan& plan, std::size_t maxRoutes) {
  constexpr std::size_t kWidestShown = 10;
  BudgetCost cost{.maxRoutes = maxRoutes,
                  .routesBefore = plan.routesBefore,
                  .routesAfter = plan.RoutesAfter(),
                  .listedAddresses = plan.listedAddresses,
                  .extraAddresses = plan.extraAddresses};
  // The end of the copied range must not pass the end of the plan's list: 3 widenings copy 3, and
  // 25 copy the first 10.
  const std::size_t shown = std::min(kWidestShown, plan.widenings.size());
  cost.widest.assign(plan.widenings.begin(), plan.widenings.begin() + static_cast<std::ptrdiff_t>(shown));
  return cost;
}

// The guarded networks are avoided whether or not their routes are sent: a widening must not carry
// them into the tunnel either.
Result<FittedRoutes> FitRoutes(std::vector<Ipv4Network> routes, const std::vector<GuardedNetwork>& guarded,
                               RouteJobOptions options, const operation::OperationContext& ctx) {
  // Without a route limit there is no budget cost to report. With a limit the aggregate option is
  // not consulted, because the budget plan decides the merging.
  if (!options.maxRoutes) return {{MaybeAggregate(std::move(routes), options), std::nullopt}, {}};
  netaddr::RouteBudgetOptions budget{
      .maxRoutes = *options.maxRoutes,
      .avoided = {netaddr::kSpecialPurposeNetworks.begin(), netaddr::kSpecialPurposeNetworks.end()}};
  // The guarded networks join the special-purpose ones, so the plan gets a single list of ranges
  // that widening has to avoid.
  for (const GuardedNetwork& network : guarded) budget.avoided.push_back(network.network);
  netaddr::RoutePlanOutcome outcome = netaddr::PlanRouteBudget(std::move(routes), budget, ctx);
  if (outcome.error) return {{}, outcome.error};
  // The cost is taken from the plan before its routes are moved out on the next line, since it
  // reads the route counts from the same plan.
  BudgetCost cost = CostOf(outcome.plan, *options.maxRoutes);
  return {{std::move(outcome.plan.routes), std::move(cost)}, {}};
}

// What an add sends: the listed routes the interface does not cover yet.
struct AddPlan {
  std::vector<SourcePreview> sources;
  std::size_t beforeAggregation = 0;
  std::vector<Ipv4Network> routes;
  std::vector<GuardedRoute> guarded;
  std::optional<BudgetCost> budget;
  Error unreadable;
};

Result<AddPlan> PlanAdd(RouterSession& session, const operation::OperationContext& ctx,
                        const std::string& interfaceId, const std::vector<std::string>& sources,
                        RouteJobOptions options) {
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> table =
      keeneticIp(session, ctx).ShowIpRoute(interfaceId);
  if (table.error) return {{}, table.error};
  Result<std::vector<GuardedNetwork>> networks = ReadGuardedNetworks(session, ctx, interfaceId);
  if (networks.error) return {{}, networks.error};
  const netaddr::CoverageIndex coverage = InterfaceCoverage(table.value, interfaceId);
  ListedRoutes listed = LoadSources(sources, ctx, options);
  Result<GuardedRoutes> fresh = ApplyGuard(
      DistinctRoutes(listed.sources, [&](const Ipv4Network& route) { return !coverage.Covers(route); }),
      networks.value, options, ctx);
  if (fresh.error) return {{}, fresh.error};
  const std::size_t beforeAggregation = fresh.value.routes.size();
  Result<FittedRoutes> fitted = FitRoutes(std::move(fresh.value.routes), networks.value, options, ctx);
  if (fitted.error) return {{}, fitted.error};
  AddPlan plan{.sources = CountAgainst(listed.sources, coverage, fresh.value.guarded),
               .beforeAggregation = beforeAggregation,
               .routes = std::move(fitted.value.routes),
               .guarded = std::move(fresh.value.guarded),
               .budget = std::move(fitted.value.budget),
               .unreadable = listed.unreadable};
  return {std::move(plan), {}};
}

// The interface's user routes and the networks they stand for; routes whose texts do not read as a
// network are left alone.
struct UserRoutes {
  std::vector<RciIpRoute> routes;
  std::vector<Ipv4Network> networks;
};

Result<UserRoutes> ReadUserRoutes(const keeneticIp& ip, const std::string& interfaceId) {
  Result<std::vector<RciIpRoute>> read = ip.GetAllUserRoutesRciIpRoute(interfaceId);
  if (read.error) return {{}, read.error};
  UserRoutes user;
  for (RciIpRoute& route : read.value) {
    // The network is worked out before the route is moved. The two vectors grow together, so an
    // index means the same route in both, and PlanSync relies on that when it picks deletions.
    const std::optional<Ipv4Network> network = UserRouteNetwork(route);
    if (!network) continue;
    user.networks.push_back(*network);
    user.routes.push_back(std::move(route));
  }
  return {std::move(user), {}};
}

// The difference a sync sends: additions first, so traffic keeps flowing through the interface.
struct SyncPlan {
  std::vector<SourcePreview> sources;
  std::size_t listedBeforeAggregation = 0;
  std::size_t listed = 0;
  std::vector<Ipv4Network> toAdd;
  std::vector<RciIpRoute> toDelete;
  std::size_t unchanged = 0;
  std::vector<GuardedRoute> guarded;
  std::optional<BudgetCost> budget;
};

// A listed route the guard leaves out is not among the routes the interface ends with: when the
// interface has it already, the sync deletes it like any unlisted route, which reconnects what it cut.
Result<SyncPlan> PlanSync(ListedRoutes& listed, const UserRoutes& user,
                          const std::vector<GuardedNetwork>& networks, RouteJobOptions options,
                          const operation::OperationContext& ctx) {
  SyncPlan plan;
  Result<GuardedRoutes> listedRoutes = ApplyGuard(
      DistinctRoutes(listed.sources, [](const Ipv4Network&) { return true; }), networks, options, ctx);
  if (listedRoutes.error) return {{}, listedRoutes.error};
  plan.listedBeforeAggregation = listedRoutes.value.routes.size();
  Result<FittedRoutes> fitted = FitRoutes(std::move(listedRoutes.value.routes), networks, options, ctx);
  if (fitted.error) return {{}, fitted.error};
  plan.budget = std::move(fitted.value.budget);
  const std::vector<Ipv4Network>& wanted = fitted.value.routes;
  plan.listed = wanted.size();
  plan.sources =
      CountAgainst(listed.sources, netaddr::CoverageIndex(user.networks), listedRoutes.value.guarded);
  plan.guarded = std::move(listedRoutes.value.guarded);
  const NetworkSet present(user.networks.begin(), user.networks.end());
  const NetworkSet wantedSet(wanted.begin(), wanted.end());
  for (const Ipv4Network& route : wanted) {
    if (!present.contains(route)) plan.toAdd.push_back(route);
  }
  for (std::size_t i = 0; i < user.routes.size(); ++i) {
    if (!wantedSet.contains(user.networks[i])) plan.toDelete.push_back(user.routes[i]);
  }
  plan.unchanged = plan.listed - plan.toAdd.size();
  return {std::move(plan), {}};
}

// Sends the commands as one step through the route engine and turns the outcome into a report; the
// first `additions` commands add routes, the rest delete. A stop is the report's to tell, not an error.
JobReport SendJob(const keeneticIp& ip, const operation::Step& step, std::vector<ParseRequest> commands,
                  std::size_t additions, std::vector<GuardedRoute> guarded) {
  JobReport report{.guarded = std::move(guarded)};
  // With nothing to change, the router is not contacted and the stored routing table stays. The
  // report still carries the guarded routes.
  if (commands.empty()) return report;
  // The count is taken here because the commands are moved away in the next statement.
  const std::size_t count = commands.size();
  BatchOutcome outcome = ip.SendRouteCommands(step, std::move(commands), StopRule::EndsQuietly);
  for (std::size_t i = 0; i < count; ++i) {
    // Commands are told apart by position alone, and outcome.applied needs an entry for each. With
    // 5 commands and 3 additions, indices 0 to 2 count as added or not added, and 3 and 4 as
    // deleted or not deleted. A caller that puts a deletion among the additions would get wrong
    // counts.
    std::size_t& counter = i < additions ? (outcome.applied[i] ? report.added : report.notAdded)
                                         : (outcome.applied[i] ? report.deleted : report.notDeleted);
    ++counter;
  }
  report.stopped = outcome.stopped;
  report.saved = outcome.saved;
  report.error = std::move(outcome.error);
  return report;
}

// A sync deletes every user route of the interface that no list holds: without an interface id or
// without any list it would delete what nobody asked to.
Error CheckSyncRequest(const std::string& interfaceId, const std::vector<std::string>& sources) {
  if (Error badId = CheckInterfaceId(interfaceId)) return badId;
  // An empty list of sources gives an empty wanted set, which would put all readable user routes
  // of the interface among the deletions.
  if (sources.empty())
    return Error::New("no route list given: a sync without lists would delete every route");
  return {};
}

// A job that ends before sending anything. When it ends so because it was asked to stop (or ran out of
// time), the report says it stopped; the error says how far it got.
JobReport Failed(Error error, const operation::OperationContext& ctx) {
  return {.stopped = ctx.Stop().Due(), .error = std::move(error)};
}

}  // namespace

Result<RoutePreview> RouteJob::PreviewAdd(const std::string& interfaceId,
                                          const std::vector<std::string>& sources,
                                          RouteJobOptions options) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return {{}, badId};
  Result<AddPlan> plan = PlanAdd(session_, ctx_, interfaceId, sources, options);
  if (plan.error) return {{}, plan.error};
  // The plan's read failures do not fail the preview; they stay visible in the sources' own
  // previews. The counts then cover only what could be read.
  RoutePreview preview{.sources = std::move(plan.value.sources),
                       .newBeforeAggregation = plan.value.beforeAggregation,
                       .newRoutes = plan.value.routes.size(),
                       .guarded = std::move(plan.value.guarded),
                       .budget = std::move(plan.value.budget)};
  preview.batches = ChunksForChange(preview.newRoutes);
  preview.estimate = session_.Pace().Estimate(preview.batches);
  return {std::move(preview), {}};
}

Result<SyncPreview> RouteJob::PreviewSync(const std::string& interfaceId,
                                          const std::vector<std::string>& sources,
                                          RouteJobOptions options) const {
  if (Error refused = CheckSyncRequest(interfaceId, sources)) return {{}, refused};
  const keeneticIp ip(session_, ctx_);
  // The router is read before the lists are loaded, so a failure there returns without loading a
  // source.
  Result<UserRoutes> user = ReadUserRoutes(ip, interfaceId);
  if (user.error) return {{}, user.error};
  Result<std::vector<GuardedNetwork>> networks = ReadGuardedNetworks(session_, ctx_, interfaceId);
  if (networks.error) return {{}, networks.error};
  ListedRoutes listed = LoadSources(sources, ctx_, options);
  Result<SyncPlan> planned = PlanSync(listed, user.value, networks.value, options, ctx_);
  if (planned.error) return {{}, planned.error};
  SyncPlan& plan = planned.value;
  SyncPreview preview{.sources = std::move(plan.sources),
                      .listedBeforeAggregation = plan.listedBeforeAggregation,
                      .listed = plan.listed,
                      .toAdd = plan.toAdd.size(),
                      .toDelete = plan.toDelete.size(),
                      .unchanged = plan.unchanged,
                      .guarded = std::move(plan.guarded),
                      .budget = std::move(plan.budget)};
  // Additions and deletions are counted together because a sync sends them as one list of
  // commands.
  preview.batches = ChunksForChange(preview.toAdd + preview.toDelete);
  preview.estimate = session_.Pace().Estimate(preview.batches);
  return {std::move(preview), {}};
}

JobReport RouteJob::Add(const std::string& interfaceId, const std::vector<std::string>& sources,
                        RouteJobOptions options) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return Failed(badId, ctx_);
  Result<AddPlan> plan = PlanAdd(session_, ctx_, interfaceId, sources, options);
  if (plan.error) return Failed(plan.error, ctx_);
  if (plan.value.unreadable) return Failed(plan.value.unreadable, ctx_);
  std::vector<ParseRequest> commands = AddRouteCommands(plan.value.routes, interfaceId);
  const std::size_t additions = commands.size();
  return SendJob(keeneticIp(session_, ctx_), {.kind = StepKind::AddListedRoutes, .interfaceId = interfaceId},
                 std::move(commands), additions, std::move(plan.value.guarded));
}

JobReport RouteJob::Sync(const std::string& interfaceId, const std::vector<std::string>& sources,
                         RouteJobOptions options) const {
  if (Error refused = CheckSyncRequest(interfaceId, sources)) return Failed(refused, ctx_);
  const keeneticIp ip(session_, ctx_);
  Result<UserRoutes> user = ReadUserRoutes(ip, interfaceId);
  if (user.error) return Failed(user.error, ctx_);
  Result<std::vector<GuardedNetwork>> networks = ReadGuardedNetworks(session_, ctx_, interfaceId);
  if (networks.error) return Failed(networks.error, ctx_);
  ListedRoutes listed = LoadSources(sources, ctx_, options);
  if (listed.unreadable) return Failed(listed.unreadable, ctx_);
  for (const SourceRoutes& source : listed.sources) {
    if (source.routes.empty())
      return Failed(Error::Format("{}: no route lines, nothing synced", source.preview.source), ctx_);
  }
  Result<SyncPlan> planned = PlanSync(listed, user.value, networks.value, options, ctx_);
  if (planned.error) return Failed(planned.error, ctx_);
  SyncPlan& plan = planned.value;
  Result<std::vector<ParseRequest>> deletions = DeleteRouteCommands(plan.toDelete, interfaceId);
  if (deletions.error) return Failed(deletions.error, ctx_);
  std::vector<ParseRequest> commands = AddRouteCommands(plan.toAdd, interfaceId);
  std::move(deletions.value.begin(), deletions.value.end(), std::back_inserter(commands));
  return SendJob(ip, {.kind = StepKind::SyncRoutes, .interfaceId = interfaceId}, std::move(commands),
                 plan.toAdd.size(), std::move(plan.guarded));
}

}  // namespace mirelo::mirelorestapi
