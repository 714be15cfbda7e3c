/*
 * Turns a route-list text into the commands that add its uncovered routes through one interface.
 * The work happens in a lambda run for each non-empty line: it fills the plan and the error
 * variables captured by reference, and its return value decides whether the walk goes on. The
 * combined error for invalid lines is built only after a walk that no conversion error ended.
 */
#include "mirelo/mirelorestapi/ip/route_plan.h"

#include <algorithm>

#include "mirelo/mirelorestapi/ip/route_coverage.h"
#include "mirelo/mirelorestapi/ip/route_pattern.h"
#include "mirelo/text/excerpt.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {
namespace {

// A list with many bad lines (a web page, a binary file) is reported by its first ones and a count.
constexpr std::size_t kInvalidLinesShown = 20;

// The note carries the whole line, while the returned error quotes only an excerpt with invalid
// UTF-8 replaced.
Error RecordInvalidLine(std::string_view line, const operation::OperationContext& ctx) {
  ctx.Report({.kind = operation::NoteKind::InvalidLine,
              .text = std::string(line),
              .pattern = std::string(kRoutePattern)});
  return Error::New(
      text::ReplaceInvalidUtf8(fmt::format("line has invalid format: '{}'", text::Excerpt(line))));
}

Error InvalidLinesError(std::vector<Error> shown, std::size_t notShown) {
  if (notShown > 0) shown.push_back(Error::Format("and {} more invalid lines", notShown));
  return Combine(shown);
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
  std::size_t invalidLinesNotShown = 0;
  Error conversionError;
  ForEachLine(text, [&](std::string_view line) {
    const std::optional<RouteLine> route = pattern.Match(line);
    if (!route) {
      Error invalid = RecordInvalidLine(line, ctx);
      // The limit applies to the quoted errors, not to the notes: 25 invalid lines give 25 notes,
      // 20 quoted errors and "and 5 more invalid lines".
      if (invalidLines.size() < kInvalidLinesShown) {
        invalidLines.push_back(std::move(invalid));
      } else {
        ++invalidLinesNotShown;
      }
      return true;
    }
    // Set before the coverage check, so a list whose routes are all covered still counts as having
    // route lines.
    plan.hasRouteLines = true;
    const Result<bool> covered = checkInterfaceContainsRoute(route->network, route->mask, coverage);
    if (covered.error) {
      // The lambda can only return a bool, so the error leaves through this variable, and false
      // ends the walk.
      conversionError = covered.error;
      return false;
    }
    if (!covered.value) {
      plan.commands.push_back(
          {fmt::format("ip route {} {} {} auto", route->network, route->mask, interfaceId)});
    }
    return true;
  });
  if (conversionError) return {{}, conversionError};
  plan.invalidLines = InvalidLinesError(std::move(invalidLines), invalidLinesNotShown);
  return {std::move(plan), {}};
}

}  // namespace mirelo::mirelorestapi
