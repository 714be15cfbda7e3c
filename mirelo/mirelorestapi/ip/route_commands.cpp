#include "mirelo/mirelorestapi/ip/route_commands.h"

#include <fmt/format.h>

#include "mirelo/mirelorestapi/common/command_text.h"
#include "mirelo/mirelorestapi/ip/route_conversion.h"

namespace mirelo::mirelorestapi {
namespace {

std::string Dotted(uint32_t address) {
  return fmt::format("{}.{}.{}.{}", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                     address & 0xFF);
}

uint32_t MaskOf(int length) {
  return length == 0 ? 0 : UINT32_MAX << (32 - length);
}

}  // namespace

Error CheckInterfaceIdForCommands(const std::string& interfaceId) {
  if (interfaceId.empty()) return {};
  return CheckCommandWord("interface id", interfaceId);
}

std::string AddRouteCommand(const netaddr::Ipv4Network& network, const std::string& interfaceId) {
  return fmt::format("ip route {} {} {} auto", Dotted(network.address), Dotted(MaskOf(network.length)),
                     interfaceId);
}

std::string DeleteRouteCommand(const mirelorestapimodels::RciIpRoute& route, const std::string& interfaceId) {
  const std::string target =
      route.Network.empty() ? route.Host : fmt::format("{} {}", route.Network, route.Mask);
  return fmt::format("no ip route {} {}", target, interfaceId);
}

std::optional<netaddr::Ipv4Network> UserRouteNetwork(const mirelorestapimodels::RciIpRoute& route) {
  const Result<netaddr::Prefix> prefix = route.Network.empty()
                                             ? ConvertRouteLine(route.Host, "255.255.255.255")
                                             : ConvertRouteLine(route.Network, route.Mask);
  if (prefix.error) return std::nullopt;
  return prefix.value.AsIpv4Network();
}

}  // namespace mirelo::mirelorestapi
