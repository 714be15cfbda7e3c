#pragma once

#include <nlohmann/json.hpp>

#include "mirelo/mirelorestapi/ip/route_job.h"

// The route jobs' results as the page reads them (docs/bridge.md). Beside the types, so the bridge
// finds them.
namespace mirelo::mirelorestapi {

void to_json(nlohmann::ordered_json& json, const SourcePreview& source);
void to_json(nlohmann::ordered_json& json, const RoutePreview& preview);
void to_json(nlohmann::ordered_json& json, const SyncPreview& preview);
void to_json(nlohmann::ordered_json& json, const JobReport& report);

}  // namespace mirelo::mirelorestapi
