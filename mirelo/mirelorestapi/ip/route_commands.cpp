#include "mirelo/mirelorestapi/ip/route_commands.h"

#include <fmt/format.h>

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/netaddr/address.h"
#include "mirelo/text/excerpt.h"

namespace mirelo::mirelorestapi {
namespace {

std::string Dotted(uint32_t address) {
  return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                     address & 0xFF);
}

uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

Error CheckDottedAddress(std::string_view what, std::string_view text) {
  const std::optional<netaddr::Address> address = netaddr::ParseAddress(text);
  if (address && address->IsIpv4()) return {};
  return Error::Format("the router's route {} {:?} is not a dotted IPv4 address; nothing was deleted", what,
                       text::Excerpt(text));
}

}  // namespace

Error CheckInterfaceIdForCommands(const std::string& interfaceId) {
  if (interfaceId.empty()) return {};
  return CheckCommandWord("interface id", interfaceId);
}

Error CheckInterfaceIdForDeleting(const std::string& interfaceId) {
  if (interfaceId.empty()) return Error::New("no interface id given: no route was deleted");
  return CheckCommandWord("interface id", interfaceId);
}

std::string AddRouteCommand(const netaddr::Ipv4Network& network, const std::string& interfaceId) {
  return fmt::format("ip route {} {} {} auto", Dotted(network.address), Dotted(MaskOf(network.length)),
                     interfaceId);
}

Result<std::string> DeleteRouteCommand(const mirelorestapimodels::RciIpRoute& route,
                                       const std::string& interfaceId) {
  if (route.Network.empty()) {
    if (Error bad = CheckDottedAddress("host", route.Host)) return {{}, bad};
    return {fmt::format("no ip route {} {}", route.Host, interfaceId), {}};
  }
  Error bad = Append(CheckDottedAddress("network", route.Network), CheckDottedAddress("mask", route.Mask));
  if (bad) return {{}, bad};
  return {fmt::format("no ip route {} {} {}", route.Network, route.Mask, interfaceId), {}};
}

std::optional<netaddr::Ipv4Network> UserRouteNetwork(const mirelorestapimodels::RciIpRoute& route) {
  const Result<netaddr::Prefix> prefix = route.Network.empty()
                                             ? ConvertRouteLine(route.Host, "255.255.255.255")
                                             : ConvertRouteLine(route.Network, route.Mask);
  if (prefix.error) return std::nullopt;
  return prefix.value.AsIpv4Network();
}

}  // namespace mirelo::mirelorestapi
