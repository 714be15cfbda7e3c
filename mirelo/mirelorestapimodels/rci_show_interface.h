#pragma once

#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace mirelo::mirelorestapimodels {

// A WireGuard peer as the running interface reports it: the address its endpoint resolved to, or the
// name as configured when the router has not resolved it.
struct RciShowWireguardPeer {
  std::string RemoteEndpointAddress;
};

struct RciShowWireguard {
  std::vector<RciShowWireguardPeer> Peer;
};

// One interface as "/rci/show/interface" reports it. Members the program does not use (uptime, mtu,
// traits and the like, some of which change JSON type between firmware versions) are not read.
struct RciShowInterface {
  std::string Id;
  std::string Type;
  std::string Description;
  std::string Address;
  // "yes" or "no": the router sends a string here, not a flag.
  std::string Connected;
  std::string Link;
  std::string State;
  bool DefaultGw = false;
  RciShowWireguard Wireguard;  // empty on other interfaces
};

// Interface name to interface, as the router keys the reply.
using RciShowInterfaces = std::map<std::string, RciShowInterface>;

void from_json(const nlohmann::json& json, RciShowWireguardPeer& peer);
void from_json(const nlohmann::json& json, RciShowWireguard& wireguard);
void from_json(const nlohmann::json& json, RciShowInterface& interface);

}  // namespace mirelo::mirelorestapimodels
