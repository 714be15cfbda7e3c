#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/ip/route_list_download.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

namespace mirelo::mirelorestapi {

// Static routes: reads the routing table and the user static routes, adds routes through one
// interface from route-list files and URLs (passing over routes the interface already covers), and
// deletes user static routes, on one router session for one operation. The routing table is stored
// in the session.
class keeneticIp {
 public:
  keeneticIp(RouterSession& session, operation::OperationContext ctx) : common_(session, std::move(ctx)) {}

  // The routing-table entries of the interface (all entries for an empty id), in table order. The
  // table is fetched only when the session has none stored.
  [[nodiscard]] Result<std::vector<mirelorestapimodels::RciShowIpRoute>> ShowIpRoute(
      const std::string& interfaceId) const;

  // The user static routes of the interface, network and host routes alike. Never cached. Like every
  // operation below, it refuses an interface id that CheckInterfaceId refuses before any request.
  [[nodiscard]] Result<std::vector<mirelorestapimodels::RciIpRoute>> GetAllUserRoutesRciIpRoute(
      const std::string& interfaceId) const;

  // Sends "ip route" commands for every route of the file that the interface does not cover yet.
  // Invalid lines are reported after the routes went out.
  [[nodiscard]] Error AddRoutesFromBatFile(const std::string& path, const std::string& interfaceId) const;

  // The same for a route-list text downloaded from the URL within `downloadTimeout`.
  [[nodiscard]] Error AddRoutesFromBatUrl(
      const std::string& url, const std::string& interfaceId,
      std::chrono::milliseconds downloadTimeout = kRouteListDownloadTimeout) const;

  // Deletes the given routes that go through the interface; an empty list sends nothing.
  [[nodiscard]] Error DeleteRoutes(const std::vector<mirelorestapimodels::RciIpRoute>& routes,
                                   const std::string& interfaceId) const;

  // The one way routes change, for the operations above and the route jobs alike: resets the stored
  // routing table (whatever the outcome, the table changes), then applies the commands with the save
  // last (keeneticCommon::ApplyAndSave) as the step, whose count becomes the number of commands.
  [[nodiscard]] BatchOutcome SendRouteCommands(operation::Step step,
                                               std::vector<mirelorestapimodels::ParseRequest> commands,
                                               StopRule rule) const;

 private:
  // What both add operations do once the route-list text is at hand.
  // `nothingToAdd` is reported when every route is covered; `adding` is the sending step, whose count
  // is filled in here.
  [[nodiscard]] Error addRoutesFromText(std::string_view text, const std::string& interfaceId,
                                        const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                                        const operation::Note& nothingToAdd, operation::Step adding) const;
  [[nodiscard]] Result<std::shared_ptr<const mirelocache::RoutingTable>> FetchRoutingTable() const;

  keeneticCommon common_;
};

}  // namespace mirelo::mirelorestapi
