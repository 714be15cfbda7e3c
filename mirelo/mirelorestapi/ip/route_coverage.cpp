/*
 * Answers whether an interface already routes a listed network, using an index built from its
 * routing-table destinations.
 */
#include "mirelo/mirelorestapi/ip/route_coverage.h"

#include "mirelo/mirelorestapi/ip/route_conversion.h"

namespace mirelo::mirelorestapi {
namespace {

// The comparison ignores letter case, but the default route's text has no letters to fold.
bool IsDefaultRoute(const std::string& destination) {
  return destination == "0.0.0.0/0";
}

}  // namespace

netaddr::CoverageIndex InterfaceCoverage(const mirelocache::RoutingTable& table,
                                         std::string_view interfaceId) {
  std::vector<netaddr::Ipv4Network> networks;
  for (const auto& entry : table) {
    // The default route contains all IPv4 addresses, so in the index it would make each listed
    // IPv4 route look covered and nothing would be added.
    if (entry.Interface != interfaceId || IsDefaultRoute(entry.Destination)) continue;
    const std::optional<netaddr::Prefix> prefix = netaddr::ParsePrefix(entry.Destination);
    if (!prefix) continue;
    if (const std::optional<netaddr::Ipv4Network> network = prefix->AsIpv4Network())
      networks.push_back(*network);
  }
  return netaddr::CoverageIndex(std::move(networks));
}

Result<bool> checkInterfaceContainsRoute(std::string_view network, std::string_view mask,
                                         const netaddr::CoverageIndex& coverage) {
  const Result<netaddr::Prefix> converted = ConvertRouteLine(network, mask);
  // The value is false on failure too, so callers must look at the error before reading false as
  // "not covered".
  if (converted.error) return {false, converted.error};
  return {coverage.Covers(converted.value), {}};
}

}  // namespace mirelo::mirelorestapi
