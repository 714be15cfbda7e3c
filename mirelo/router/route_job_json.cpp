/*
 * Turns the previews and reports of the route jobs into JSON objects whose members come out in the
 * order written here, since ordered_json keeps insertion order. nlohmann finds each to_json by the
 * argument's type, so a preview that holds guarded routes, sources or a budget is converted
 * through the overloads for those types. A value that is absent becomes null and its member stays,
 * so a reader finds the same keys in each object of a kind.
 */
#include "mirelo/router/route_job_json.h"

namespace mirelo::mirelorestapi {
namespace {

using nlohmann::ordered_json;

ordered_json OptionalMillis(const std::optional<std::chrono::milliseconds>& value) {
  // The count goes out as a plain number, so 1.5 seconds reads 1500.
  return value ? ordered_json(value->count()) : ordered_json(nullptr);
}

ordered_json ErrorText(const Error& error) {
  return error ? ordered_json(error.Text()) : ordered_json(nullptr);
}

// The share of the listed addresses that the widenings add; none when nothing is listed.
double ExtraShare(const BudgetCost& cost) {
  // Dividing by zero would give NaN or infinity, which nlohmann prints as null instead of a
  // number.
  if (cost.listedAddresses == 0) return 0.0;
  // A fraction, not a percentage: 64 extra over 256 listed gives 0.25.
  return static_cast<double>(cost.extraAddresses) / static_cast<double>(cost.listedAddresses);
}

ordered_json OptionalBudget(const std::optional<BudgetCost>& budget) {
  return budget ? ordered_json(*budget) : ordered_json(nullptr);
}

const char* KindName(GuardedKind kind) {
  // Every kind but VpnServer gets the second name, so a kind added to the enum needs a branch
  // here.
  return kind == GuardedKind::VpnServer ? "vpnServer" : "routerNetwork";
}

}  // namespace

void to_json(ordered_json& json, const GuardedRoute& route) {
  json = {{"route", netaddr::NetworkText(route.route)},
          {"covers", netaddr::NetworkText(route.covers)},
          {"kind", KindName(route.kind)}};
}

void to_json(ordered_json& json, const BudgetCost& cost) {
  // Starts as an array because a default value is null: with no widenings the member is then [].
  ordered_json widest = ordered_json::array();
  for (const netaddr::Widening& widening : cost.widest)
    widest.push_back(
        {{"route", netaddr::NetworkText(widening.route)}, {"extraAddresses", widening.extraAddresses}});
  json = {{"maxRoutes", cost.maxRoutes},
          {"routesBefore", cost.routesBefore},
          {"routesAfter", cost.routesAfter},
          {"listedAddresses", cost.listedAddresses},
          {"extraAddresses", cost.extraAddresses},
          {"extraShare", ExtraShare(cost)},
          {"widest", widest}};
}

void to_json(ordered_json& json, const SourcePreview& source) {
  // The field fresh goes out as "new", a C++ keyword no field can be called.
  json = {{"source", source.source},
          {"lines", source.lines},
          {"routeLines", source.routeLines},
          {"invalidLines", source.invalidLines},
          {"shownInvalidLines", source.shownInvalidLines},
          {"covered", source.covered},
          {"new", source.fresh},
          {"guardedRoutes", source.guardedRoutes},
          {"error", ErrorText(source.error)}};
}

void to_json(ordered_json& json, const RoutePreview& preview) {
  json = {{"sources", preview.sources},
          {"newBeforeAggregation", preview.newBeforeAggregation},
          {"newRoutes", preview.newRoutes},
          {"guarded", preview.guarded},
          {"budget", OptionalBudget(preview.budget)},
          {"batches", preview.batches},
          {"estimateMs", OptionalMillis(preview.estimate)}};
}

void to_json(ordered_json& json, const SyncPreview& preview) {
  json = {{"sources", preview.sources},   {"listedBeforeAggregation", preview.listedBeforeAggregation},
          {"listed", preview.listed},     {"toAdd", preview.toAdd},
          {"toDelete", preview.toDelete}, {"unchanged", preview.unchanged},
          {"guarded", preview.guarded},   {"budget", OptionalBudget(preview.budget)},
          {"batches", preview.batches},   {"estimateMs", OptionalMillis(preview.estimate)}};
}

void to_json(ordered_json& json, const JobReport& report) {
  // The other members are written whether or not the job ended in an error.
  json = {{"added", report.added},           {"deleted", report.deleted},       {"notAdded", report.notAdded},
          {"notDeleted", report.notDeleted}, {"stopped", report.stopped},       {"saved", report.saved},
          {"guarded", report.guarded},       {"error", ErrorText(report.error)}};
}

}  // namespace mirelo::mirelorestapi
