#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace mirelo::mirelorestapimodels {

// One user static route of the router's configuration ("/rci/ip/route"): a network route (Network
// and Mask) or a host route (Host).
struct RciIpRoute {
  std::string Network;
  std::string Host;
  std::string Mask;
  std::string Interface;
  bool Auto = false;
};

// The whole "/rci/ip/route" reply. Some firmware answers a bare object instead of a list when exactly
// one route exists; that reads as a list of one. Null and an empty object read as no routes.
struct RciIpRouteList {
  std::vector<RciIpRoute> Routes;
};

void from_json(const nlohmann::json& json, RciIpRoute& route);
void from_json(const nlohmann::json& json, RciIpRouteList& list);

}  // namespace mirelo::mirelorestapimodels
