#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/router_session.h"
#include "mirelo/mirelorestapi/ip/route_guard.h"
#include "mirelo/mirelorestapi/ip/route_list_downloads.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/netaddr/route_budget.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// Route jobs over whole route lists: look before acting (preview), add what is missing, or make the
// interface's user routes exactly the lists' routes (sync). Unlike the per-source add operations of
// keeneticIp, a job reads every source first, merges them (duplicates and routes contained in a wider
// listed route go), and sends one command list, so it can say beforehand what it will send and, when
// stopped, what it did and did not apply.
//
// Sources are file paths or http(s) URLs. Commands go out in batches of 50 with
// "system configuration save" last; a stop is honoured between batches, and the save is still sent
// for whatever was applied, so the saved configuration equals the running one.
//
// A job never sends a listed route that overlaps the interface's VPN server or the router's own
// networks (see route_guard.h) unless told to: such a route cuts the tunnel or the router's own
// traffic. The guard judges each listed route by itself, before repeats, routes inside a wider one
// and aggregation are merged away: a route inside one the guard leaves out is still sent when it
// overlaps no guarded network itself. Aggregation covers exactly the kept routes' addresses, so it
// cannot reach a guarded network they do not.

struct RouteJobOptions {
  // Merge sibling prefixes into their parent, repeatedly; the routes still cover exactly the listed
  // addresses (see AggregateExact).
  bool aggregate = false;
  // Send the listed routes that overlap a guarded network too.
  bool includeGuarded = false;
  // At most this many routes: in an add, the routes it sends; in a sync, the interface's user routes
  // afterwards. The route planner widens listed networks to fit (see PlanRouteBudget), never over the
  // special-purpose ranges or a guarded network, also with includeGuarded; it replaces aggregation.
  // When no plan fits, the preview or job fails before anything is sent, naming the smallest budget
  // that fits.
  std::optional<std::size_t> maxRoutes;
  // When set, URLs are fetched through it, so that jobs listing the same address download it once.
  RouteListDownloads* downloads = nullptr;
};

// What fitting the routes into maxRoutes costs.
struct BudgetCost {
  std::size_t maxRoutes = 0;
  std::size_t routesBefore = 0;  // the routes of exact merging
  std::size_t routesAfter = 0;
  uint64_t listedAddresses = 0;
  uint64_t extraAddresses = 0;  // the addresses the routes add that no list holds
  // The ten widenings that add the most addresses, most first.
  std::vector<netaddr::Widening> widest;
};

// What a route list does against the interface, before anything is sent.
struct RoutePreview {
  std::vector<SourcePreview> sources;
  // The distinct listed routes the interface does not have yet, before and after aggregation (equal
  // without it).
  std::size_t newBeforeAggregation = 0;
  std::size_t newRoutes = 0;
  // The distinct new routes left out because they overlap a guarded network (none with
  // includeGuarded), by address; the counts above are without them.
  std::vector<GuardedRoute> guarded;
  std::optional<BudgetCost> budget;  // with maxRoutes
  std::size_t batches = 0;
  // From the router's measured pace; none before a batch was ever timed in this session.
  std::optional<std::chrono::milliseconds> estimate;
};

// What a sync would change: the interface's user routes against the lists' routes.
struct SyncPreview {
  std::vector<SourcePreview> sources;
  std::size_t listedBeforeAggregation = 0;
  std::size_t listed = 0;  // the routes the interface ends with
  std::size_t toAdd = 0;
  std::size_t toDelete = 0;
  std::size_t unchanged = 0;
  // The distinct listed routes left out because they overlap a guarded network (none with
  // includeGuarded), by address: the interface does not end with them.
  std::vector<GuardedRoute> guarded;
  std::optional<BudgetCost> budget;  // with maxRoutes
  std::size_t batches = 0;
  std::optional<std::chrono::milliseconds> estimate;
};

// What a job applied. A command counts as applied when the router's reply answers it without an
// error (see BatchOutcome::applied); the other commands of its batch are judged each on their own.
// Refused commands are in `error`.
struct JobReport {
  std::size_t added = 0;
  std::size_t deleted = 0;
  std::size_t notAdded = 0;
  std::size_t notDeleted = 0;
  // Ended early on a stop request or the deadline, while sending or before (then `error` says how
  // far it got and nothing was sent).
  bool stopped = false;
  bool saved = false;  // "system configuration save" was answered without an error
  // As in the preview: the listed routes left out because they overlap a guarded network.
  std::vector<GuardedRoute> guarded;
  Error error;
};

class RouteJob {
 public:
  RouteJob(RouterSession& session, operation::OperationContext ctx)
      : session_(session), ctx_(std::move(ctx)) {}

  // Every job and preview first refuses an interface id that CheckInterfaceId refuses, and a sync (or
  // its preview) a list of no sources, before any request.
  //
  // Reads the sources and the interface's routes; sends no command. A source that cannot be read is
  // reported in its own entry and counts for nothing.
  [[nodiscard]] Result<RoutePreview> PreviewAdd(const std::string& interfaceId,
                                                const std::vector<std::string>& sources,
                                                RouteJobOptions options = {}) const;
  [[nodiscard]] Result<SyncPreview> PreviewSync(const std::string& interfaceId,
                                                const std::vector<std::string>& sources,
                                                RouteJobOptions options = {}) const;

  // Adds the listed routes the interface does not route yet. A source that cannot be read fails the
  // job before anything is sent.
  [[nodiscard]] JobReport Add(const std::string& interfaceId, const std::vector<std::string>& sources,
                              RouteJobOptions options = {}) const;
  // Adds the listed routes missing from the interface's user routes, then deletes its user routes no
  // list contains. Other interfaces' routes and the router's own are never touched. A source that
  // cannot be read, or that has no route line at all, fails the job before anything is sent: deleting
  // against a list that did not arrive would empty the interface.
  [[nodiscard]] JobReport Sync(const std::string& interfaceId, const std::vector<std::string>& sources,
                               RouteJobOptions options = {}) const;

 private:
  RouterSession& session_;
  operation::OperationContext ctx_;
};

}  // namespace mirelo::mirelorestapi
