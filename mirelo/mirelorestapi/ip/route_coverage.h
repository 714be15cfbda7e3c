#pragma once

#include <string_view>

#include "mirelo/errors/error.h"
#include "mirelo/mirelocache/router_cache.h"
#include "mirelo/netaddr/coverage_index.h"

namespace mirelo::mirelorestapi {

// The routing-table destinations that can cover a listed route through the interface: entries of that
// interface (exact comparison), without the default route "0.0.0.0/0" and destinations that do not
// read as a prefix. Built once for each operation.
netaddr::CoverageIndex InterfaceCoverage(const mirelocache::RoutingTable& table,
                                         std::string_view interfaceId);

// Whether the interface already routes the listed network entirely: one of its destinations is no
// longer than the listed prefix and contains the listed network. Fails when the route line does not
// convert.
Result<bool> checkInterfaceContainsRoute(std::string_view network, std::string_view mask,
                                         const netaddr::CoverageIndex& coverage);

}  // namespace mirelo::mirelorestapi
