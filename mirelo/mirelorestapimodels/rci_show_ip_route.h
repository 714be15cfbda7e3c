#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace mirelo::mirelorestapimodels {

// One entry of the router's routing table ("/rci/show/ip/route").
struct RciShowIpRoute {
  std::string Destination;  // e.g. "10.0.0.0/8"; "0.0.0.0/0" is the default route
  std::string Interface;
  std::string Gateway;  // "0.0.0.0" (or absent) when the network is reached directly
  std::string Proto;    // "boot", "kernel" (the interface's own network) or "static" (a user route)
};

// The whole "/rci/show/ip/route" reply: a list of entries, or nothing when the router sends null.
struct RciShowIpRouteList {
  std::optional<std::vector<RciShowIpRoute>> Routes;
};

void from_json(const nlohmann::json& json, RciShowIpRoute& route);
void from_json(const nlohmann::json& json, RciShowIpRouteList& list);

}  // namespace mirelo::mirelorestapimodels
