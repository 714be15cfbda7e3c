// "ip route …" and "no ip route …": the user's static routes.

#include <algorithm>

#include "tools/router-sim/batch_commands.h"
#include "tools/router-sim/ipv4.h"
#include "tools/router-sim/status.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

// What one "ip route" argument list names: a network route, a host route, and perhaps an interface.
struct RouteTarget {
  bool host = false;
  uint32_t network = 0;  // masked; for a host route, the host
  int prefix = 32;
  std::string interface;  // may be empty in "no ip route NET MASK"
};

// Accepts: NET MASK [IFACE], NET/LEN [IFACE], HOST [IFACE]; a trailing "auto" is taken off before.
std::optional<RouteTarget> ParseTarget(const Words& args, bool interface_required) {
  if (args.empty() || args.size() > 3) return std::nullopt;
  RouteTarget out;
  size_t next = 1;
  if (auto cidr = ParseCidr(args[0])) {
    out.network = cidr->first;
    out.prefix = cidr->second;
  } else if (auto address = ParseIpv4(args[0])) {
    auto mask = args.size() >= 2 ? ParseIpv4(args[1]) : std::nullopt;
    if (mask) {
      auto prefix = MaskPrefix(*mask);
      if (!prefix) return std::nullopt;  // a mask that is not contiguous
      out.network = *address & *mask;
      out.prefix = *prefix;
      next = 2;
    } else {
      out.host = true;
      out.network = *address;
    }
  } else {
    return std::nullopt;
  }
  if (next < args.size()) out.interface = args[next++];
  if (next != args.size()) return std::nullopt;
  if (interface_required && out.interface.empty()) return std::nullopt;
  return out;
}

std::string Destination(const RouteTarget& target) {
  return FormatIpv4(target.network) + "/" + std::to_string(target.prefix);
}

// Stored routes are kept in canonical form (masked network, dotted mask), so a route is found by
// comparing texts: cheap enough for batches of thousands of routes.
class RouteMatcher {
 public:
  explicit RouteMatcher(const RouteTarget& target)
      : target_(target),
        address_(FormatIpv4(target.network)),
        mask_(target.host ? std::string() : FormatIpv4(PrefixMask(target.prefix))) {}

  bool operator()(const UserRoute& route) const {
    if (!target_.interface.empty() && route.interface != target_.interface) return false;
    if (target_.host) return route.host == address_;
    return route.host.empty() && route.network == address_ && route.mask == mask_;
  }

 private:
  const RouteTarget& target_;
  std::string address_;
  std::string mask_;
};

bool TakeAuto(Words& args) {
  if (!args.empty() && args.back() == "auto") {
    args.pop_back();
    return true;
  }
  return false;
}

json NoSuchInterface(const std::string& interface) {
  return json::array(
      {status::Error("5046299", "Network::RoutingTable", "no such interface: " + interface + ".")});
}

json RouteMessage(const char* code, const char* verb, const RouteTarget& target,
                  const std::string& interface) {
  return status::Message(
      code, "Network::RoutingTable",
      std::string(verb) + " static route: " + Destination(target) + " via " + interface + ".");
}

}  // namespace

json AddRouteCommand(StateData& state, const Words& raw_args) {
  Words args = raw_args;
  const bool auto_flag = TakeAuto(args);
  const std::optional<RouteTarget> parsed = ParseTarget(args, true);
  if (!parsed) return json::array({status::ArgumentParseError()});
  const RouteTarget& target = *parsed;
  if (state.FindRunning(target.interface) == nullptr) return NoSuchInterface(target.interface);
  auto existing = std::find_if(state.routes.begin(), state.routes.end(), RouteMatcher(target));
  if (existing != state.routes.end()) {
    existing->auto_flag = auto_flag;
    return json::array({RouteMessage("5046277", "Renewed", target, target.interface)});
  }
  UserRoute route;
  if (target.host) {
    route.host = FormatIpv4(target.network);
  } else {
    route.network = FormatIpv4(target.network);
    route.mask = FormatIpv4(PrefixMask(target.prefix));
  }
  route.interface = target.interface;
  route.auto_flag = auto_flag;
  state.routes.push_back(route);
  return json::array({RouteMessage("5046276", "Added", target, target.interface)});
}

json DeleteRouteCommand(StateData& state, const Words& raw_args, const CommandContext& context) {
  Words args = raw_args;
  TakeAuto(args);
  const std::optional<RouteTarget> parsed = ParseTarget(args, false);
  if (!parsed) return json::array({status::ArgumentParseError()});
  const RouteTarget& target = *parsed;
  if (!target.interface.empty() && state.FindRunning(target.interface) == nullptr) {
    return NoSuchInterface(target.interface);
  }
  json out = json::array();
  const RouteMatcher matches(target);
  for (auto it = state.routes.begin(); it != state.routes.end();) {
    if (!matches(*it)) {
      ++it;
      continue;
    }
    out.push_back(RouteMessage("5046278", "Deleted", target, it->interface));
    it = state.routes.erase(it);
  }
  if (out.empty()) {
    out.push_back(
        status::Error("7471107", "Command::Root", "no input [http/rci " + context.remote_addr + "]."));
  }
  return out;
}

}  // namespace router_sim
