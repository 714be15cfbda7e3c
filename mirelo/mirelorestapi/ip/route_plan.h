#pragma once

#include <string_view>
#include <vector>

#include "mirelo/errors/error.h"
#include "mirelo/mirelorestapimodels/parse.h"
#include "mirelo/netaddr/coverage_index.h"
#include "mirelo/operation/context.h"

namespace mirelo::mirelorestapi {

// What a route-list text asks to add through one interface.
struct RouteListPlan {
  // "ip route <network> <mask> <interface> auto" for every route line the coverage does not cover,
  // in text order; repeated lines give repeated commands.
  std::vector<mirelorestapimodels::ParseRequest> commands;
  // The recorded invalid-line errors, combined in line order.
  Error invalidLines;
  bool hasRouteLines = false;
};

// Walks the text line by line with the route pattern compiled once for this walk. Invalid lines are
// reported and recorded as they come; the first route line that does not convert ends the walk with
// that error alone.
[[nodiscard]] Result<RouteListPlan> PlanRoutesFromText(std::string_view text, std::string_view interfaceId,
                                                       const netaddr::CoverageIndex& coverage,
                                                       const operation::OperationContext& ctx);

}  // namespace mirelo::mirelorestapi
