#include "mirelo/mirelorestapi/ip/keenetic_ip.h"

#include "mirelo/mirelocache/ip_route_cache.h"
#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelolog/log.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/command_text.h"
#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_plan.h"
#include "mirelo/mirelospinner/wrap_with_spinner.h"
#include "mirelo/platform/files.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelocache::RoutingTable;
using mirelolog::Blue;
using mirelolog::Cyan;
using mirelorestapimodels::ParseRequest;
using mirelorestapimodels::ParseResponse;
using mirelorestapimodels::RciIpRoute;
using mirelorestapimodels::RciShowIpRoute;

// The interface id becomes one word of every command sent. An empty id is passed through (the router
// refuses such a command), but an id that would add words to the command is refused before anything
// is sent.
Error CheckInterfaceIdForCommands(const std::string& interfaceId) {
  if (interfaceId.empty()) return {};
  return CheckCommandWord("interface id", interfaceId);
}

// Fetches the whole routing table; a null reply gives no table.
Result<std::shared_ptr<const RoutingTable>> FetchRoutingTable() {
  std::shared_ptr<const RoutingTable> table;
  const Error error = mirelospinner::WrapWithSpinner(fmt::format("Fetching {} table", Cyan("ip routing")), [&] {
    auto decoded = KeeneticCommon().ExecuteGetDecoded<mirelorestapimodels::RciShowIpRouteList>("/rci/show/ip/route");
    if (decoded.error) return decoded.error;
    if (decoded.value.Routes) table = std::make_shared<const RoutingTable>(std::move(*decoded.value.Routes));
    return Error{};
  });
  return {std::move(table), error};
}

std::string DeleteCommand(const RciIpRoute& route, const std::string& interfaceId) {
  const std::string target = route.Network.empty() ? route.Host : fmt::format("{} {}", route.Network, route.Mask);
  return fmt::format("no ip route {} {}", target, interfaceId);
}

}  // namespace

Result<std::vector<RciShowIpRoute>> keeneticIp::ShowIpRoute(const std::string& interfaceId) const {
  std::shared_ptr<const RoutingTable> table = mirelocache::GetRciShowIpRoute();
  if (!table) {
    Result<std::shared_ptr<const RoutingTable>> fetched = FetchRoutingTable();
    if (fetched.error) return {{}, fetched.error};
    table = std::move(fetched.value);
    mirelocache::SetRciShowIpRoute(table);
  }
  std::vector<RciShowIpRoute> entries;
  if (!table) return {std::move(entries), {}};
  for (const RciShowIpRoute& entry : *table) {
    if (interfaceId.empty() || entry.Interface == interfaceId) entries.push_back(entry);
  }
  return {std::move(entries), {}};
}

Result<std::vector<RciIpRoute>> keeneticIp::GetAllUserRoutesRciIpRoute(const std::string& interfaceId) const {
  std::vector<RciIpRoute> routes;
  const Error error = mirelospinner::WrapWithSpinner("Fetching static routes", [&] {
    auto decoded = KeeneticCommon().ExecuteGetDecoded<mirelorestapimodels::RciIpRouteList>("/rci/ip/route");
    routes = std::move(decoded.value.Routes);
    return decoded.error;
  });
  if (error) return {{}, error};
  std::erase_if(routes, [&](const RciIpRoute& route) { return route.Interface != interfaceId; });
  mirelolog::InfoSubStepf("Found {} static routes for {} interface", Blue(std::to_string(routes.size())), interfaceId);
  return {std::move(routes), {}};
}

Error keeneticIp::AddRoutesFromBatFile(const std::string& path, const std::string& interfaceId) const {
  if (Error badId = CheckInterfaceIdForCommands(interfaceId)) return badId;
  Result<std::vector<RciShowIpRoute>> table = ShowIpRoute(interfaceId);
  if (table.error) return table.error;
  Result<std::string> text = platform::ReadWholeFile(path);
  if (text.error) return text.error;
  return addRoutesFromText(text.value, interfaceId, table.value,
                           fmt::format("No need to add new static routes from {} file", Cyan(path)),
                           [&](std::size_t count) {
                             return fmt::format("Adding new {} static routes from {} file to {} interface",
                                                Cyan(std::to_string(count)), Cyan(path), Blue(interfaceId));
                           });
}

Error keeneticIp::AddRoutesFromBatUrl(const std::string& url, const std::string& interfaceId,
                                      std::chrono::milliseconds downloadTimeout) const {
  if (Error badId = CheckInterfaceIdForCommands(interfaceId)) return badId;
  Result<std::vector<RciShowIpRoute>> table = ShowIpRoute(interfaceId);
  if (table.error) return table.error;
  Result<std::string> text;
  const Error downloadError = mirelospinner::WrapWithSpinner(fmt::format("Fetching {} url", Cyan(url)), [&] {
    text = DownloadRouteList(url, downloadTimeout);
    return text.error;
  });
  if (downloadError) return downloadError;
  return addRoutesFromText(text.value, interfaceId, table.value,
                           fmt::format("No need to add new static routes from {} url", Cyan(url)),
                           [&](std::size_t count) {
                             return fmt::format("Adding new {} static routes to {} interface",
                                                Cyan(std::to_string(count)), Blue(interfaceId));
                           });
}

Error keeneticIp::addRoutesFromText(std::string_view text, const std::string& interfaceId,
                                    const std::vector<RciShowIpRoute>& table, const std::string& noNeedLine,
                                    const std::function<std::string(std::size_t)>& addingTitle) const {
  Result<RouteListPlan> plan = PlanRoutesFromText(text, interfaceId, InterfaceCoverage(table, interfaceId));
  if (plan.error) return plan.error;
  std::vector<ParseRequest>& commands = plan.value.commands;
  if (commands.empty()) {
    // A text with bad lines and no route line at all (a page of HTML, a UTF-16 file) is not a route
    // list; reporting success would hide that nothing was read from it.
    if (!plan.value.hasRouteLines && plan.value.invalidLines) return plan.value.invalidLines;
    mirelolog::InfoSubStep(noNeedLine);
    return {};
  }
  // Reset before sending: whatever the batch's outcome, the table has changed.
  mirelocache::SetRciShowIpRoute(nullptr);
  const std::string title = addingTitle(commands.size());
  Result<std::vector<ParseResponse>> sent = KeeneticCommon().ExecuteAndSave(title, std::move(commands));
  const Error result = Append(plan.value.invalidLines, sent.error);
  mirelolog::PrintParseResponse(sent.value);
  return result;
}

Error keeneticIp::DeleteRoutes(const std::vector<RciIpRoute>& routes, const std::string& interfaceId) const {
  if (routes.empty()) {
    mirelolog::Info("No need to delete static routes");
    return {};
  }
  if (Error badId = CheckInterfaceIdForCommands(interfaceId)) return badId;
  std::vector<ParseRequest> commands;
  for (const RciIpRoute& route : routes) {
    if (route.Interface == interfaceId) commands.push_back({DeleteCommand(route, interfaceId)});
  }
  mirelocache::SetRciShowIpRoute(nullptr);
  const std::string title =
      fmt::format("Deleting {} static routes with {} interface", Blue(std::to_string(commands.size())), interfaceId);
  return KeeneticCommon().ExecuteAndSave(title, std::move(commands)).error;
}

const keeneticIp& KeeneticIp() {
  static const keeneticIp service;
  return service;
}

}  // namespace mirelo::mirelorestapi
