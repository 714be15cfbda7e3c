#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapi/ip/route_list_download.h"
#include "mirelo/mirelorestapimodels/rci_ip_route.h"
#include "mirelo/mirelorestapimodels/rci_show_ip_route.h"

namespace mirelo::mirelorestapi {

// Static routes: reads the routing table and the user static routes, adds routes through one
// interface from route-list files and URLs (passing over routes the interface already covers), and
// deletes user static routes. Stateless; the routing table is stored in the process-wide cache.
class keeneticIp {
 public:
  // The routing-table entries of the interface (all entries for an empty id), in table order. The
  // table is fetched only when none is stored for the current router settings.
  Result<std::vector<mirelorestapimodels::RciShowIpRoute>> ShowIpRoute(const std::string& interfaceId) const;

  // The user static routes of the interface, network and host routes alike. Never cached.
  Result<std::vector<mirelorestapimodels::RciIpRoute>> GetAllUserRoutesRciIpRoute(
      const std::string& interfaceId) const;

  // Sends "ip route" commands for every route of the file that the interface does not cover yet.
  // Invalid lines are reported after the routes went out.
  Error AddRoutesFromBatFile(const std::string& path, const std::string& interfaceId) const;

  // The same for a route-list text downloaded from the URL within `downloadTimeout`.
  Error AddRoutesFromBatUrl(const std::string& url, const std::string& interfaceId,
                            std::chrono::milliseconds downloadTimeout = kRouteListDownloadTimeout) const;

  // Deletes the given routes that go through the interface; an empty list sends nothing.
  Error DeleteRoutes(const std::vector<mirelorestapimodels::RciIpRoute>& routes,
                     const std::string& interfaceId) const;

 private:
  // Steps shared by both add operations once the route-list text is at hand.
  Error addRoutesFromText(std::string_view text, const std::string& interfaceId,
                          const std::vector<mirelorestapimodels::RciShowIpRoute>& table,
                          const std::string& noNeedLine,
                          const std::function<std::string(std::size_t)>& addingTitle) const;
};

const keeneticIp& KeeneticIp();

}  // namespace mirelo::mirelorestapi
