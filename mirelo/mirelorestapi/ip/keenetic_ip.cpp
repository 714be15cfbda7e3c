/*
 * Reads the router's routes and adds or deletes static routes in batches. Additions from a file or
 * a URL follow one path: check the interface id, get the routing table, load the text, then let
 * addRoutesFromText plan the commands against that table and send them. Additions and deletions
 * both end in SendRouteCommands, which drops the cached table before the batch goes out. The cache
 * lives in the session, so other operations on the same session share it.
 */
#include "mirelo/mirelorestapi/ip/keenetic_ip.h"

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/ip/route_commands.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_list.h"
#include "mirelo/mirelorestapi/ip/route_source.h"
#include "mirelo/platform/files.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelocache::RoutingTable;
using mirelorestapimodels::ParseRequest;
using mirelorestapimodels::RciIpRoute;
using mirelorestapimodels::RciShowIpRoute;
using operation::Note;
using operation::NoteKind;
using operation::Step;
using operation::StepKind;

}  // namespace

// Fetches the whole routing table; a null reply gives no table.
Result<std::shared_ptr<const RoutingTable>> keeneticIp::FetchRoutingTable() const {
  // Filled from inside the step, since the step's function can only return an error. It stays null
  // both on failure and on a null reply, so callers must look at the error first.
  std::shared_ptr<const RoutingTable> table;
  const Error error = common_.Context().RunStep({.kind = StepKind::FetchRoutingTable}, [&] {
    auto decoded = common_.ExecuteGetDecoded<mirelorestapimodels::RciShowIpRouteList>("/rci/show/ip/route");
    if (decoded.error) return decoded.error;
    // The list is moved into a shared constant table, which the cache and its readers can hold
    // together without copying it.
    if (decoded.value.Routes) table = std::make_shared<const RoutingTable>(std::move(*decoded.value.Routes));
    return Error{};
  });
  return {std::move(table), error};
}

Result<std::vector<RciShowIpRoute>> keeneticIp::ShowIpRoute(const std::string& interfaceId) const {
  mirelocache::RouterCache& cache = common_.Session().Cache();
  std::shared_ptr<const RoutingTable> table = cache.Routes();
  if (!table) {
    Result<std::shared_ptr<const RoutingTable>> fetched = FetchRoutingTable();
    if (fetched.error) return {{}, fetched.error};
    table = std::move(fetched.value);
    // A null table is stored too, which leaves the cache as it is after a reset: the next call
    // asks the router again.
    cache.SetRoutes(table);
  }
  std::vector<RciShowIpRoute> entries;
  // No table and no error means that the router answered null, which callers see as an empty list.
  if (!table) return {std::move(entries), {}};
  for (const RciShowIpRoute& entry : *table) {
    // An empty id selects the entries of all interfaces; otherwise the name must match exactly,
    // including case.
    if (interfaceId.empty() || entry.Interface == interfaceId) entries.push_back(entry);
  }
  return {std::move(entries), {}};
}

Result<std::vector<RciIpRoute>> keeneticIp::GetAllUserRoutesRciIpRoute(const std::string& interfaceId) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return {{}, badId};
  std::vector<RciIpRoute> routes;
  const Error error = common_.Context().RunStep({.kind = StepKind::FetchStaticRoutes}, [&] {
    auto decoded = common_.ExecuteGetDecoded<mirelorestapimodels::RciIpRouteList>("/rci/ip/route");
    // Moved out before the error is known; if there is one, the list is thrown away below.
    routes = std::move(decoded.value.Routes);
    return decoded.error;
  });
  if (error) return {{}, error};
  // The router returns the static routes of all interfaces, so the choice is made here. The count
  // reported next is the number left: 10 routes of which 4 belong to this interface are reported
  // as 4.
  std::erase_if(routes, [&](const RciIpRoute& route) { return route.Interface != interfaceId; });
  common_.Context().Report(
      {.kind = NoteKind::StaticRoutesFound, .interfaceId = interfaceId, .count = routes.size()});
  return {std::move(routes), {}};
}

Error keeneticIp::AddRoutesFromBatFile(const std::string& path, const std::string& interfaceId) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return badId;
  // May come from the session's cache, in which case the router is not asked at all.
  Result<std::vector<RciShowIpRoute>> table = ShowIpRoute(interfaceId);
  if (table.error) return table.error;
  Result<std::string> text = platform::ReadWholeFile(path);
  if (text.error) return text.error;
  return addRoutesFromText(text.value, interfaceId, table.value,
                           {.kind = NoteKind::NothingToAddFromFile, .source = path},
                           {.kind = StepKind::AddRoutesFromFile, .interfaceId = interfaceId, .source = path});
}

Error keeneticIp::AddRoutesFromBatUrl(const std::string& url, const std::string& interfaceId,
                                      std::chrono::milliseconds downloadTimeout) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return badId;
  // Fetched ahead of the download, so a failed table query ends the call before the route list's
  // server is contacted.
  Result<std::vector<RciShowIpRoute>> table = ShowIpRoute(interfaceId);
  if (table.error) return table.error;
  const Result<std::string> text = FetchRouteList(url, common_.Context(), downloadTimeout);
  if (text.error) return text.error;
  return addRoutesFromText(text.value, interfaceId, table.value,
                           {.kind = NoteKind::NothingToAddFromUrl, .source = url},
                           {.kind = StepKind::AddRoutesFromUrl, .interfaceId = interfaceId, .source = url});
}

// Turns the text into commands and sends them. The table must hold the entries of this interface,
// as its coverage is what the plan is made against. The note is reported when no command results,
// and the step describes the batch when there are some.
Error keeneticIp::addRoutesFromText(std::string_view text, const std::string& interfaceId,
                                    const std::vector<RciShowIpRoute>& table, const Note& nothingToAdd,
                                    Step adding) const {
  Result<RouteListPlan> plan =
      PlanRoutesFromText(text, interfaceId, InterfaceCoverage(table, interfaceId), common_.Context());
  if (plan.error) return plan.error;
  // A reference into the plan: moving the commands out below leaves the plan's invalidLines intact
  // for the final error.
  std::vector<ParseRequest>& commands = plan.value.commands;
  if (commands.empty()) {
    // A text with bad lines and no route line at all (a page of HTML, a UTF-16 file) is not a route
    // list; reporting success would hide that nothing was read from it.
    if (!plan.value.hasRouteLines && plan.value.invalidLines) return plan.value.invalidLines;
    common_.Context().Report(nothingToAdd);
    return {};
  }
  const BatchOutcome sent = SendRouteCommands(std::move(adding), std::move(commands), StopRule::Fails);
  // Bad lines do not hold back the good ones. Their error is joined with that of the batch, so
  // this can return an error although routes were added: with 10 valid lines and 1 bad one, the
  // commands are still sent and the bad line is reported.
  Error result = Append(plan.value.invalidLines, sent.error);
  common_.ReportRouterMessages(sent.replies);
  return result;
}

Error keeneticIp::DeleteRoutes(const std::vector<RciIpRoute>& routes, const std::string& interfaceId) const {
  if (Error badId = CheckInterfaceId(interfaceId)) return badId;
  // Without this check an empty list would still send a batch, because ApplyAndSave adds the save
  // command.
  if (routes.empty()) {
    common_.Context().Report({.kind = NoteKind::NothingToDelete});
    return {};
  }
  // All commands are built before the first is sent, so a route that cannot be turned into one
  // leaves the router unchanged.
  Result<std::vector<ParseRequest>> commands = DeleteRouteCommands(routes, interfaceId);
  if (commands.error) return commands.error;
  return SendRouteCommands({.kind = StepKind::DeleteRoutes, .interfaceId = interfaceId},
                           std::move(commands.value), StopRule::Fails)
      .error;
}

BatchOutcome keeneticIp::SendRouteCommands(Step step, std::vector<ParseRequest> commands,
                                           StopRule rule) const {
  // Reset before sending: whatever the batch's outcome, the table has changed.
  common_.Session().Cache().SetRoutes(nullptr);
  // Taken before the commands are moved and before ApplyAndSave adds the save, so 3 route commands
  // are counted as 3, not 4.
  step.count = commands.size();
  return common_.ApplyAndSave(step, std::move(commands), rule);
}

}  // namespace mirelo::mirelorestapi
