#pragma once
// The router's JSON views of its state, shaped like the replies of a real Keenetic (router-notes.md).

#include <nlohmann/json.hpp>

#include "tools/router-sim/state_data.h"

namespace router_sim {

nlohmann::ordered_json ShowInterfaceJson(const InterfaceEntry& entry, Clock::time_point now);
nlohmann::ordered_json ShowInterfacesJson(const StateData& state, Clock::time_point now);
nlohmann::ordered_json SavedInterfaceJson(const Interface& config, const StateData& state);
nlohmann::ordered_json SavedInterfacesJson(const StateData& state);
nlohmann::ordered_json RoutingTableJson(const StateData& state);
nlohmann::ordered_json UserRoutesJson(const StateData& state);
nlohmann::ordered_json ModeJson(const StateData& state);

}  // namespace router_sim
