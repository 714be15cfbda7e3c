/*
 * Reads a route-list text line by line and builds the commands that add its routes.
 * RouteListReader cuts one non-empty line at a time off the front of the text, matches and
 * converts it, hands route lines to its caller and gathers the rest in InvalidLines.
 * PlanRoutesFromText drives one reader to the end and then asks Failure(), because Next() returns
 * nothing both at the end of the text and at a route line that ended the walk.
 */
#include "mirelo/mirelorestapi/ip/route_list.h"

#include <algorithm>

#include "mirelo/mirelorestapi/ip/route_commands.h"
#include "mirelo/mirelorestapi/ip/route_conversion.h"
#include "mirelo/text/excerpt.h"
#include "mirelo/text/utf8.h"

namespace mirelo::mirelorestapi {

void InvalidLines::Record(std::string_view line) {
  ++count_;
  if (kept_.size() < kInvalidLinesShown) kept_.emplace_back(line);
}

std::vector<std::string> InvalidLines::Shown() const {
  std::vector<std::string> shown;
  for (const std::string& line : kept_) shown.push_back(text::ReplaceInvalidUtf8(line));
  return shown;
}

Error InvalidLines::AsError() const {
  std::vector<Error> errors;
  for (const std::string& line : kept_) {
    errors.push_back(Error::New(
        text::ReplaceInvalidUtf8(fmt::format("line has invalid format: '{}'", text::Excerpt(line)))));
  }
  // With 23 invalid lines, 20 are quoted and this adds "and 3 more invalid lines"; with 20 or
  // fewer nothing is added.
  if (count_ > kept_.size())
    errors.push_back(Error::Format("and {} more invalid lines", count_ - kept_.size()));
  return Combine(errors);
}

RouteListReader::RouteListReader(std::string_view text, BadRouteLine badRoute,
                                 const operation::OperationContext* notes)
    : rest_(text), badRoute_(badRoute), notes_(notes) {}

std::optional<ListedRoute> RouteListReader::Next() {
  while (!failure_) {
    const std::optional<std::string_view> line = TakeLine(rest_);
    if (!line) return std::nullopt;
    ++lines_;
    // An empty result from Read means either an invalid line or a failed conversion. The loop
    // condition tells them apart: it goes on after the first and ends once failure_ is set, for
    // later calls too.
    if (std::optional<ListedRoute> route = Read(*line)) {
      ++routeLines_;
      return route;
    }
  }
  return std::nullopt;
}

std::optional<ListedRoute> RouteListReader::Read(std::string_view line) {
  const std::optional<RouteLine> texts = pattern_.Match(line);
  if (!texts) {
    RecordInvalid(line);
    return std::nullopt;
  }
  Result<netaddr::Prefix> prefix = ConvertRouteLine(texts->network, texts->mask);
  if (prefix.error && badRoute_ == BadRouteLine::EndsTheList) {
    failure_ = std::move(prefix.error);
    return std::nullopt;
  }
  const std::optional<netaddr::Ipv4Network> network =
      prefix.error ? std::nullopt : prefix.value.AsIpv4Network();
  // Only IsInvalid turns these lines away here. Under EndsTheList a route of length 0, or one with
  // no IPv4 form, still goes to the caller.
  if (badRoute_ == BadRouteLine::IsInvalid && (!network || network->length == 0)) {
    RecordInvalid(line);
    return std::nullopt;
  }
  return ListedRoute{texts->network, texts->mask, network};
}

void RouteListReader::RecordInvalid(std::string_view line) {
  invalid_.Record(line);
  if (notes_ != nullptr) {
    notes_->Report({.kind = operation::NoteKind::InvalidLine,
                    .text = std::string(line),
                    .pattern = std::string(kRoutePattern)});
  }
}

Result<RouteListPlan> PlanRoutesFromText(std::string_view text, std::string_view interfaceId,
                                         const netaddr::CoverageIndex& coverage,
                                         const operation::OperationContext& ctx) {
  RouteListReader reader(text, BadRouteLine::EndsTheList, &ctx);
  RouteListPlan plan;
  // Room for a command per line at once: growing the list step by step costs more than counting.
  plan.commands.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  while (const std::optional<ListedRoute> route = reader.Next()) {
    // A route without an IPv4 network cannot be looked up in the coverage, so its command is
    // always added.
    if (!route->network || !coverage.Covers(*route->network))
      plan.commands.push_back({AddRouteCommand(route->networkText, route->maskText, interfaceId)});
  }
  if (reader.Failure()) return {{}, reader.Failure()};
  // Covered routes count as well, so a list that adds no command because its routes are already
  // there differs from one with no route line.
  plan.hasRouteLines = reader.RouteLines() > 0;
  plan.invalidLines = reader.Invalid().AsError();
  return {std::move(plan), {}};
}

}  // namespace mirelo::mirelorestapi
