#include "mirelo/mirelorestapi/ip/route_plan.h"

#include <algorithm>

#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

Error RecordInvalidLine(std::string_view line, const operation::OperationContext& ctx) {
  ctx.Report({.kind = operation::NoteKind::InvalidLine, .text = std::string(line), .pattern = std::string(kRoutePattern)});
  return Error::New(text::ReplaceInvalidUtf8(fmt::format("line has invalid format: '{}'", line)));
}

}  // namespace

Result<RouteListPlan> PlanRoutesFromText(std::string_view text, std::string_view interfaceId,
                                         const netaddr::CoverageIndex& coverage,
                                         const operation::OperationContext& ctx) {
  const RoutePattern pattern;
  RouteListPlan plan;
  // Room for a command per line at once: growing the list step by step costs more than counting.
  plan.commands.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::vector<Error> invalidLines;
  Error conversionError;
  ForEachLine(text, [&](std::string_view line) {
    const std::optional<RouteLine> route = pattern.Match(line);
    if (!route) {
      invalidLines.push_back(RecordInvalidLine(line, ctx));
      return true;
    }
    plan.hasRouteLines = true;
    const Result<bool> covered = checkInterfaceContainsRoute(route->network, route->mask, coverage);
    if (covered.error) {
      conversionError = covered.error;
      return false;
    }
    if (!covered.value) {
      plan.commands.push_back({fmt::format("ip route {} {} {} auto", route->network, route->mask, interfaceId)});
    }
    return true;
  });
  if (conversionError) return {{}, conversionError};
  plan.invalidLines = Combine(invalidLines);
  return {std::move(plan), {}};
}

}  // namespace mirelo::mirelorestapi
