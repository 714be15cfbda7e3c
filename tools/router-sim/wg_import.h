#pragma once
// POST /rci/interface/wireguard/import: reads a WireGuard .conf (INI form, AWG keys included) and creates
// the next free WireguardN, down and without global IP, in both the running and the saved configuration.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "tools/router-sim/state_data.h"

namespace router_sim {

// A .conf turned into an interface (id left empty); on failure `error` says why. Firmware without the
// second generation of AWG values refuses a file that holds any of them; firmware with it reads them all.
struct ParsedConf {
  std::optional<Interface> interface;
  std::string error;
};
ParsedConf ParseWireguardConf(const std::string& text, bool second_generation);

// `body` is the parsed request body (any JSON). Returns the reply object.
nlohmann::ordered_json ImportWireguard(StateData& state, const nlohmann::json& body);

}  // namespace router_sim
