#pragma once

#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapi/ip/route_job.h"

// The one JSON form of the route jobs' previews and reports, with the member names of
// docs/bridge.md: the page reads it, and mirelo --json prints it. In the types' namespace, so that
// nlohmann's lookup finds it.
namespace mirelo::mirelorestapi {

void to_json(nlohmann::ordered_json& json, const SourcePreview& source);
void to_json(nlohmann::ordered_json& json, const GuardedRoute& route);
void to_json(nlohmann::ordered_json& json, const BudgetCost& cost);
void to_json(nlohmann::ordered_json& json, const RoutePreview& preview);
void to_json(nlohmann::ordered_json& json, const SyncPreview& preview);
void to_json(nlohmann::ordered_json& json, const JobReport& report);

}  // namespace mirelo::mirelorestapi
