/*
 * Builds the router command texts that add and delete routes, and reads a user route back as a
 * network. The list functions call the single-route ones and keep the input order, which lets a
 * caller match outcomes to routes by position. Additions take their texts as given or from a
 * parsed network, while deletions check the router's own texts first.
 */
#include "mirelo/mirelorestapi/ip/route_commands.h"

#include <fmt/format.h>

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/netaddr/address.h"
#include "mirelo/text/excerpt.h"

namespace mirelo::mirelorestapi {
namespace {

uint32_t MaskOf(int length) {
  // Shifting a 32-bit value by 32 bits is undefined in C++, so length 0 is answered apart. Length
  // 24 shifts by 8 and gives 0xFFFFFF00, which is 255.255.255.0.
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

Error CheckDottedAddress(std::string_view what, std::string_view text) {
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(text);
  if (address && address->IsIpv4()) return {};
  return Error::Format("the router's route {} {:?} is not a dotted IPv4 address; nothing was deleted", what,
                       text::Excerpt(text));
}

}  // namespace

std::string AddRouteCommand(std::string_view network, std::string_view mask, std::string_view interfaceId) {
  return fmt::format("ip route {} {} {} auto", network, mask, interfaceId);
}

std::string AddRouteCommand(const netaddr::Ipv4Network& network, std::string_view interfaceId) {
  return AddRouteCommand(netaddr::DottedIpv4(network.address), netaddr::DottedIpv4(MaskOf(network.length)),
                         interfaceId);
}

Result<std::string> DeleteRouteCommand(const mirelorestapimodels::RciIpRoute& route,
                                       const std::string& interfaceId) {
  if (route.Network.empty()) {
    if (Error bad = CheckDottedAddress("host", route.Host)) return {{}, bad};
    return {fmt::format("no ip route {} {}", route.Host, interfaceId), {}};
  }
  // Both texts are checked before returning, so a route with a bad network and a bad mask reports
  // both.
  Error bad = Append(CheckDottedAddress("network", route.Network), CheckDottedAddress("mask", route.Mask));
  if (bad) return {{}, bad};
  return {fmt::format("no ip route {} {} {}", route.Network, route.Mask, interfaceId), {}};
}

std::vector<mirelorestapimodels::ParseRequest> AddRouteCommands(
    const std::vector<netaddr::Ipv4Network>& networks, std::string_view interfaceId) {
  std::vector<mirelorestapimodels::ParseRequest> commands;
  commands.reserve(networks.size());
  for (const netaddr::Ipv4Network& network : networks)
    commands.push_back({AddRouteCommand(network, interfaceId)});
  return commands;
}

Result<std::vector<mirelorestapimodels::ParseRequest>> DeleteRouteCommands(
    const std::vector<mirelorestapimodels::RciIpRoute>& routes, const std::string& interfaceId) {
  std::vector<mirelorestapimodels::ParseRequest> commands;
  for (const mirelorestapimodels::RciIpRoute& route : routes) {
    // The interface is compared before the texts are checked, so an unreadable route of another
    // interface cannot fail this list.
    if (route.Interface != interfaceId) continue;
    Result<std::string> command = DeleteRouteCommand(route, interfaceId);
    // Commands built so far are dropped with the error, so the caller gets the complete list of
    // deletions or none.
    if (command.error) return {{}, command.error};
    commands.push_back({std::move(command.value)});
  }
  return {std::move(commands), {}};
}

std::optional<netaddr::Ipv4Network> UserRouteNetwork(const mirelorestapimodels::RciIpRoute& route) {
  const Result<netaddr::Prefix> prefix = route.Network.empty()
                                             ? ConvertRouteLine(route.Host, "255.255.255.255")
                                             : ConvertRouteLine(route.Network, route.Mask);
  if (prefix.error) return std::nullopt;
  return prefix.value.AsIpv4Network();
}

}  // namespace mirelo::mirelorestapi
