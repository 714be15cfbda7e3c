#pragma once
// JSON forms of the public records, for the HTTP control surface and the executable's --state file.
// Keys are the C++ field names; missing keys keep the defaults; a wrong JSON type is an error.

#include <nlohmann/json.hpp>
#include <string>

#include "tools/router-sim/types.h"

namespace router_sim {

nlohmann::ordered_json ToJson(const Interface& value);
nlohmann::ordered_json ToJson(const UserRoute& value);
nlohmann::ordered_json ToJson(const RecordedRequest& value);

// Each returns an empty text on success, else what was wrong.
std::string FromJson(const nlohmann::json& in, Interface& out);
std::string FromJson(const nlohmann::json& in, UserRoute& out);
std::string FromJson(const nlohmann::json& in, Fault& out);

}  // namespace router_sim
