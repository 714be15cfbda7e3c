/*
 * Builds the router's JSON replies from StateData without changing it. The show view reads running
 * entries and derives the link from `up` and `connected`; the saved view reads plain
 * configurations and leaves out many unset values. Link delays are not applied here, so Settle
 * must have run before. The JSON type keeps insertion order, so the order of the assignments is
 * the order of members in the reply.
 */
#include "tools/router-sim/state_json.h"

#include "tools/router-sim/ipv4.h"
#include "tools/router-sim/text.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

// A braced list of plain strings becomes a JSON array, so the fallback is an array of one string
// too.
json TraitsFor(const std::string& type) {
  if (type == "Wireguard") return {"Ip", "Ip6", "Wireguard"};
  if (type == "Bridge") return {"Ethernet", "Ip", "Ip6", "Mac", "Bridge"};
  if (type == "Port") return {"Ethernet", "Port"};
  if (type == "GigabitEthernet") return {"Ethernet", "Ip", "Ip6", "Mac"};
  return {"Ip"};
}

std::pair<std::string, std::string> SplitEndpoint(const std::string& endpoint) {
  // The last colon splits, so "[::1]:51820" gives "[::1]" and "51820", brackets kept. Without a
  // colon the whole text is the host.
  size_t colon = endpoint.rfind(':');
  if (colon == std::string::npos) return {endpoint, ""};
  return {endpoint.substr(0, colon), endpoint.substr(colon + 1)};
}

// A tunnel that is down reports no remote endpoint; its saved configuration still names it.
json ShowWireguardJson(const Wireguard& wg, bool connected, int64_t uptime) {
  // Starting from an array makes an interface without peers report [] and not null.
  json peers = json::array();
  for (const auto& peer : wg.peers) {
    auto [host, port] = connected ? SplitEndpoint(peer.endpoint) : std::pair<std::string, std::string>();
    // The byte counters are derived from uptime: after 10 seconds they read 11264 received and
    // 22528 sent. The added 1 keeps them above zero right after connecting.
    peers.push_back({{"public-key", peer.public_key},
                     {"local-endpoint-address", "0.0.0.0"},
                     {"remote-endpoint-address", host},
                     {"remote-port", port.empty() ? 0 : std::atoi(port.c_str())},
                     {"rxbytes", connected ? 1024 * (uptime + 1) : 0},
                     {"txbytes", connected ? 2048 * (uptime + 1) : 0},
                     {"last-handshake", connected ? 5 : 2147483647},
                     {"online", connected},
                     {"enabled", true}});
  }
  return {{"public-key", wg.public_key},
          {"listen-port", wg.listen_port},
          {"status", connected ? "up" : "down"},
          {"peer", peers}};
}

// The firmware lists the values it knows; with the asc-numbers quirk a number (never an H range, never a
// tag text) comes as a JSON number, as some routers send it.
json AscJson(const Asc& asc, const StateData& state) {
  const bool second_generation = state.TakesSecondGenerationAsc();
  json out;
  for (const AscField& field : kAscFields) {
    // Values of the later generation may be stored in `asc` all the same; they are just not
    // listed.
    if (field.second_generation && !second_generation) continue;
    const std::string& value = asc.*field.member;
    // ParseUint32 fails on the dash of a range such as "5-10" and on an empty value, so both stay
    // strings. Tag texts are excluded by kind, because one made of digits would parse.
    const auto number =
        state.asc_as_numbers && field.kind != AscKind::kTags ? ParseUint32(value) : std::nullopt;
    out[field.key] = number ? json(*number) : json(value);
  }
  return out;
}

json SavedPeerJson(const WireguardPeer& peer) {
  json out;
  out["key"] = peer.public_key;
  if (!peer.comment.empty()) out["comment"] = peer.comment;
  if (!peer.preshared_key.empty()) out["preshared-key"] = peer.preshared_key;
  // The saved view keeps host and port together in `address`, where the show view splits them into
  // two members.
  out["endpoint"] = {{"address", peer.endpoint}};
  if (peer.keepalive > 0) out["keepalive-interval"] = {{"interval", peer.keepalive}};
  json allowed = json::array();
  for (const auto& ip : peer.allowed_ips) allowed.push_back({{"address", ip.address}, {"mask", ip.mask}});
  // Written even when empty, unlike the optional members above.
  out["allow-ips"] = allowed;
  return out;
}

json SavedWireguardJson(const Wireguard& wg, const StateData& state) {
  json out;
  if (wg.listen_port > 0) out["listen-port"] = {{"port", wg.listen_port}};
  json peers = json::array();
  for (const auto& peer : wg.peers) peers.push_back(SavedPeerJson(peer));
  out["peer"] = peers;
  if (wg.asc) out["asc"] = AscJson(*wg.asc, state);
  return out;
}

// The directly connected network of an interface, as "10.8.0.0/24"; empty when it has none.
std::string ConnectedDestination(const Interface& config) {
  auto address = ParseIpv4(config.address);
  auto mask = ParseIpv4(config.mask);
  if (!address || !mask) return {};
  auto prefix = MaskPrefix(*mask);
  if (!prefix) return {};
  return FormatIpv4(*address & *mask) + "/" + std::to_string(*prefix);
}

std::string UserRouteDestination(const UserRoute& route) {
  if (!route.host.empty()) return route.host + "/32";
  auto network = ParseIpv4(route.network);
  auto mask = ParseIpv4(route.mask);
  auto prefix = mask ? MaskPrefix(*mask) : std::nullopt;
  // A route that cannot be normalized keeps its texts as given, so it still shows up in the table.
  if (!network || !prefix) return route.network + "/" + route.mask;
  return FormatIpv4(*network & *mask) + "/" + std::to_string(*prefix);
}

json TableEntry(const std::string& destination, const std::string& gateway, const std::string& interface,
                const char* flags, const char* proto) {
  return {{"destination", destination},
          {"gateway", gateway},
          {"interface", interface},
          {"metric", 0},
          {"flags", flags},
          {"rejecting", false},
          {"proto", proto},
          {"floating", false}};
}

}  // namespace

json ShowInterfaceJson(const InterfaceEntry& entry, Clock::time_point now) {
  const Interface& c = entry.config;
  // `connected` counts only while the interface is up. One that is still connecting therefore
  // shows state "up" with link "down".
  const bool link = c.up && c.connected;
  // `now` must come from the same steady clock and not lie before up_since, or the uptime turns
  // negative.
  const int64_t uptime =
      link ? std::chrono::duration_cast<std::chrono::seconds>(now - entry.up_since).count() : 0;
  json out;
  out["id"] = c.id;
  out["index"] = entry.index;
  out["interface-name"] = c.Key();
  out["type"] = c.type;
  out["description"] = c.description;
  out["traits"] = TraitsFor(c.type);
  out["link"] = link ? "up" : "down";
  out["connected"] = link ? "yes" : "no";
  out["state"] = c.up ? "up" : "down";
  out["mtu"] = c.mtu;
  out["tx-queue-length"] = 1000;
  if (!c.address.empty()) {
    out["address"] = c.address;
    out["mask"] = c.mask;
  }
  if (link) out["uptime"] = uptime;
  out["global"] = c.global;
  out["defaultgw"] = c.defaultgw;
  // A lower order gives a higher priority: order 0 gives 65535, order 100 gives 65435. Interfaces
  // without `global` get 0.
  out["priority"] = c.global ? 65535 - c.global_order : 0;
  out["security-level"] = c.security_level;
  // The braces make a one-element array, ["inet"]; with parentheses it would be a bare string.
  out["role"] = c.defaultgw ? json{"inet"} : json::array();
  out["summary"] = {{"layer",
                     {{"conf", c.up ? "running" : "disabled"},
                      {"link", link ? "running" : "pending"},
                      {"ipv4", link && !c.address.empty() ? "running" : "disabled"},
                      {"ipv6", "disabled"},
                      {"ctrl", link ? "running" : "pending"}}}};
  // Peers get the same link and uptime as the interface, so the two parts of the reply agree.
  if (c.wireguard) out["wireguard"] = ShowWireguardJson(*c.wireguard, link, uptime);
  return out;
}

json ShowInterfacesJson(const StateData& state, Clock::time_point now) {
  json out = json::object();
  // Members are named by Key(), not id, so a switch port appears as "0" while its `id` member
  // holds the full id. Entries sharing a key would overwrite each other.
  for (const auto& entry : state.running) out[entry.config.Key()] = ShowInterfaceJson(entry, now);
  return out;
}

json SavedInterfaceJson(const Interface& config, const StateData& state) {
  json out = json::object();
  if (!config.description.empty()) out["description"] = config.description;
  // The level is the member name, as in {"private": true}.
  if (!config.security_level.empty()) out["security-level"] = {{config.security_level, true}};
  json ip = json::object();
  if (!config.address.empty()) ip["address"] = {{"address", config.address}, {"mask", config.mask}};
  // The MTU is text here but a number in the show view.
  if (config.type != "Port") ip["mtu"] = std::to_string(config.mtu);
  if (config.global) ip["global"] = {{"order", config.global_order}};
  // A switch port with neither address nor `global` ends up without an `ip` member.
  if (!ip.empty()) out["ip"] = ip;
  if (config.wireguard) out["wireguard"] = SavedWireguardJson(*config.wireguard, state);
  if (config.up) {
    out["up"] = true;
  } else {
    out["down"] = true;
  }
  return out;
}

json SavedInterfacesJson(const StateData& state) {
  json out = json::object();
  for (const auto& config : state.saved) out[config.Key()] = SavedInterfaceJson(config, state);
  return out;
}

json RoutingTableJson(const StateData& state) {
  json out = json::array();
  // Separate passes fix the row order: default routes, then connected networks, then user routes.
  for (const auto& entry : state.running) {
    const Interface& c = entry.config;
    if (c.up && c.defaultgw)
      out.push_back(TableEntry("0.0.0.0/0", c.gateway.empty() ? "0.0.0.0" : c.gateway, c.id, "UG", "boot"));
  }
  for (const auto& entry : state.running) {
    const Interface& c = entry.config;
    std::string destination = ConnectedDestination(c);
    if (c.up && !destination.empty()) out.push_back(TableEntry(destination, "0.0.0.0", c.id, "U", "kernel"));
  }
  for (const auto& route : state.routes) {
    // Routes name their interface by id; a display name such as "0" would not be found.
    const InterfaceEntry* entry = state.FindRunning(route.interface);
    if (entry == nullptr || !entry->config.up) continue;  // "auto" routes live only while the interface is up
    out.push_back(TableEntry(UserRouteDestination(route), "0.0.0.0", route.interface, "U", "static"));
  }
  return out;
}

json UserRoutesJson(const StateData& state) {
  json out = json::array();
  for (const auto& route : state.routes) {
    json item;
    if (route.host.empty()) {
      item["network"] = route.network;
      item["mask"] = route.mask;
    } else {
      item["host"] = route.host;
    }
    item["interface"] = route.interface;
    item["auto"] = route.auto_flag;
    if (!route.comment.empty()) item["comment"] = route.comment;
    out.push_back(item);
  }
  // Only a list of exactly one collapses to a bare object; no routes still give [], and two or
  // more stay an array.
  if (state.single_route_as_object && out.size() == 1) return out[0];
  return out;
}

json ModeJson(const StateData& state) {
  return {{"active", state.mode_active},
          {"selected", state.mode_selected},
          {"supported", "router, extender"},
          {"hw_controlled", false},
          {"hw_locked", false}};
}

}  // namespace router_sim
