#include "mirelo/mirelorestapi/ip/route_job.h"

#include <algorithm>
#include <unordered_set>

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

// The router library's request size: 50 commands, the save counted among them.
constexpr std::size_t kCommandsPerBatch = 50;

std::size_t BatchesFor(std::size_t commands) {
  return commands == 0 ? 0 : (commands + 1 + kCommandsPerBatch - 1) / kCommandsPerBatch;
}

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

ListedRoutes LoadSources(const std::vector<std::string>& sources, const operation::OperationContext& ctx) {
  ListedRoutes listed;
  for (const std::string& source : sources) {
    listed.sources.push_back(LoadRouteSource(source, ctx));
    listed.unreadable = Append(listed.unreadable, listed.sources.back().preview.error);
  }
  return listed;
}

// Fills each source's covered/new counts against what the interface already has.
std::vector<SourcePreview> CountAgainst(std::vector<SourceRoutes>& sources,
                                        const netaddr::CoverageIndex& existing) {
  std::vector<SourcePreview> previews;
  for (SourceRoutes& source : sources) {
    for (const Ipv4Network& route : source.routes)
      ++(existing.Covers(route) ? source.preview.covered : source.preview.fresh);
    previews.push_back(std::move(source.preview));
  }
  return previews;
}

// The routes of all sources the predicate keeps, without repeats and routes inside a wider one.
template <typename Keep>
std::vector<Ipv4Network> MergedRoutes(const std::vector<SourceRoutes>& sources, Keep keep) {
  std::vector<Ipv4Network> merged;
  for (const SourceRoutes& source : sources)
    std::copy_if(source.routes.begin(), source.routes.end(), std::back_inserter(merged), keep);
  return netaddr::DropContained(std::move(merged));
}

std::vector<Ipv4Network> MaybeAggregate(std::vector<Ipv4Network> routes, RouteJobOptions options) {
  return options.aggregate ? netaddr::AggregateExact(std::move(routes)) : routes;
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
  std::vector<const RciIpRoute*> toDelete;
  std::size_t unchanged = 0;
};

SyncPlan PlanSync(ListedRoutes& listed, const UserRoutes& user, RouteJobOptions options) {
  SyncPlan plan;
  std::vector<Ipv4Network> wanted = MergedRoutes(listed.sources, [](const Ipv4Network&) { return true; });
  plan.listedBeforeAggregation = wanted.size();
  wanted = MaybeAggregate(std::move(wanted), options);
  plan.listed = wanted.size();
  plan.sources = CountAgainst(listed.sources, netaddr::CoverageIndex(user.networks));
  const NetworkSet present(user.networks.begin(), user.networks.end());
  const NetworkSet wantedSet(wanted.begin(), wanted.end());
  for (const Ipv4Network& route : wanted) {
    if (!present.contains(route)) plan.toAdd.push_back(route);
  }
  for (std::size_t i = 0; i < user.routes.size(); ++i) {
    if (!wantedSet.contains(user.networks[i])) plan.toDelete.push_back(&user.routes[i]);
  }
  plan.unchanged = plan.listed - plan.toAdd.size();
  return plan;
}

// Sends the commands in batches with the save last. Between batches the stop is honoured; after a
// stop the save still goes out alone for what was applied. Batches go through a quiet context so the
// job reports its own count over the whole list.
class BatchSender {
 public:
  BatchSender(RouterSession& session, const operation::OperationContext& ctx)
      : session_(session),
        ctx_(ctx),
        quiet_(session,
               operation::OperationContext(silent_, operation::StopCondition(ctx.Stop().Deadline()))) {}

  struct Outcome {
    std::vector<bool> applied;  // per command
    bool stopped = false;
    bool saved = false;
    Error error;
  };

  Outcome Send(const std::vector<ParseRequest>& commands) const {
    Outcome outcome{.applied = std::vector<bool>(commands.size(), false)};
    const std::vector<ParseRequest> all = keeneticCommon::EnsureSaveConfigAtEnd(commands);
    bool anyApplied = false;
    for (std::size_t start = 0; start < all.size(); start += kCommandsPerBatch) {
      if (ctx_.Stop().Due()) {
        outcome.stopped = true;
        if (!ctx_.Stop().StopRequested())
          outcome.error = Append(outcome.error, ctx_.Stop().Check(SentText(start, all.size())));
        if (anyApplied) outcome.saved = SendBatch({{kSaveConfigCommand}}, outcome.error);
        return outcome;
      }
      const std::size_t end = std::min(start + kCommandsPerBatch, all.size());
      const bool answered = SendBatch(
          {all.begin() + static_cast<std::ptrdiff_t>(start), all.begin() + static_cast<std::ptrdiff_t>(end)},
          outcome.error);
      for (std::size_t i = start; i < std::min(end, commands.size()); ++i) outcome.applied[i] = answered;
      anyApplied = anyApplied || answered;
      if (end == all.size()) outcome.saved = answered;
      ctx_.Progress().Counted({operation::CountKind::CommandsSent, end, all.size()});
    }
    return outcome;
  }

 private:
  static std::string SentText(std::size_t done, std::size_t total) {
    return fmt::format("{} of {} commands sent", done, total);
  }

  // One request; true when the router answered it without any failure.
  bool SendBatch(const std::vector<ParseRequest>& batch, Error& errors) const {
    const auto started = std::chrono::steady_clock::now();
    const Error failed = quiet_.ExecutePostParse(batch).error;
    session_.Pace().Record(std::chrono::steady_clock::now() - started);
    errors = Append(errors, failed);
    return !failed;
  }

  RouterSession& session_;
  const operation::OperationContext& ctx_;
  operation::NullProgress silent_;
  keeneticCommon quiet_;
};

std::vector<ParseRequest> AddCommands(const std::vector<Ipv4Network>& routes,
                                      const std::string& interfaceId) {
  std::vector<ParseRequest> commands;
  commands.reserve(routes.size());
  for (const Ipv4Network& route : routes) commands.push_back({AddRouteCommand(route, interfaceId)});
  return commands;
}

// Runs the commands as one step and turns the outcome into a report; the first `additions` commands
// add routes, the rest delete.
JobReport SendJob(RouterSession& session, const operation::OperationContext& ctx, operation::Step step,
                  const std::vector<ParseRequest>& commands, std::size_t additions) {
  JobReport report;
  if (commands.empty()) return report;
  session.Cache().SetRoutes(nullptr);  // whatever happens, the table changes
  step.count = commands.size();
  BatchSender::Outcome outcome;
  const Error stepError = ctx.RunStep(step, [&] {
    outcome = BatchSender(session, ctx).Send(commands);
    return outcome.error;
  });
  for (std::size_t i = 0; i < commands.size(); ++i) {
    std::size_t& counter = i < additions ? (outcome.applied[i] ? report.added : report.notAdded)
                                         : (outcome.applied[i] ? report.deleted : report.notDeleted);
    ++counter;
  }
  report.stopped = outcome.stopped;
  report.saved = outcome.saved;
  report.error = stepError;
  return report;
}

JobReport Failed(Error error) {
  return {.error = std::move(error)};
}

}  // namespace

Result<RoutePreview> RouteJob::PreviewAdd(const std::string& interfaceId,
                                          const std::vector<std::string>& sources,
                                          RouteJobOptions options) const {
  const keeneticIp ip(session_, ctx_);
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> table = ip.ShowIpRoute(interfaceId);
  if (table.error) return {{}, table.error};
  const netaddr::CoverageIndex coverage = InterfaceCoverage(table.value, interfaceId);
  ListedRoutes listed = LoadSources(sources, ctx_);
  RoutePreview preview;
  std::vector<Ipv4Network> fresh =
      MergedRoutes(listed.sources, [&](const Ipv4Network& route) { return !coverage.Covers(route); });
  preview.sources = CountAgainst(listed.sources, coverage);
  preview.newBeforeAggregation = fresh.size();
  preview.newRoutes = MaybeAggregate(std::move(fresh), options).size();
  preview.batches = BatchesFor(preview.newRoutes);
  preview.estimate = session_.Pace().Estimate(preview.batches);
  return {std::move(preview), {}};
}

Result<SyncPreview> RouteJob::PreviewSync(const std::string& interfaceId,
                                          const std::vector<std::string>& sources,
                                          RouteJobOptions options) const {
  if (Error badId = CheckInterfaceIdForDeleting(interfaceId)) return {{}, badId};
  const keeneticIp ip(session_, ctx_);
  Result<UserRoutes> user = ReadUserRoutes(ip, interfaceId);
  if (user.error) return {{}, user.error};
  ListedRoutes listed = LoadSources(sources, ctx_);
  SyncPlan plan = PlanSync(listed, user.value, options);
  SyncPreview preview{.sources = std::move(plan.sources),
                      .listedBeforeAggregation = plan.listedBeforeAggregation,
                      .listed = plan.listed,
                      .toAdd = plan.toAdd.size(),
                      .toDelete = plan.toDelete.size(),
                      .unchanged = plan.unchanged};
  preview.batches = BatchesFor(preview.toAdd + preview.toDelete);
  preview.estimate = session_.Pace().Estimate(preview.batches);
  return {std::move(preview), {}};
}

JobReport RouteJob::Add(const std::string& interfaceId, const std::vector<std::string>& sources,
                        RouteJobOptions options) const {
  if (Error badId = CheckInterfaceIdForCommands(interfaceId)) return Failed(badId);
  const keeneticIp ip(session_, ctx_);
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> table = ip.ShowIpRoute(interfaceId);
  if (table.error) return Failed(table.error);
  const netaddr::CoverageIndex coverage = InterfaceCoverage(table.value, interfaceId);
  const ListedRoutes listed = LoadSources(sources, ctx_);
  if (listed.unreadable) return Failed(listed.unreadable);
  const std::vector<Ipv4Network> fresh = MaybeAggregate(
      MergedRoutes(listed.sources, [&](const Ipv4Network& route) { return !coverage.Covers(route); }),
      options);
  const std::vector<ParseRequest> commands = AddCommands(fresh, interfaceId);
  return SendJob(session_, ctx_, {.kind = StepKind::AddListedRoutes, .interfaceId = interfaceId}, commands,
                 commands.size());
}

JobReport RouteJob::Sync(const std::string& interfaceId, const std::vector<std::string>& sources,
                         RouteJobOptions options) const {
  if (Error badId = CheckInterfaceIdForDeleting(interfaceId)) return Failed(badId);
  const keeneticIp ip(session_, ctx_);
  Result<UserRoutes> user = ReadUserRoutes(ip, interfaceId);
  if (user.error) return Failed(user.error);
  ListedRoutes listed = LoadSources(sources, ctx_);
  if (listed.unreadable) return Failed(listed.unreadable);
  for (const SourceRoutes& source : listed.sources) {
    if (source.routes.empty())
      return Failed(Error::Format("{}: no route lines, nothing synced", source.preview.source));
  }
  const SyncPlan plan = PlanSync(listed, user.value, options);
  std::vector<ParseRequest> commands = AddCommands(plan.toAdd, interfaceId);
  for (const RciIpRoute* route : plan.toDelete) {
    Result<std::string> command = DeleteRouteCommand(*route, interfaceId);
    if (command.error) return Failed(command.error);
    commands.push_back({std::move(command.value)});
  }
  return SendJob(session_, ctx_, {.kind = StepKind::SyncRoutes, .interfaceId = interfaceId}, commands,
                 plan.toAdd.size());
}

}  // namespace mirelo::mirelorestapi
