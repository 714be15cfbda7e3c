#pragma once
// The batch endpoint's commands: one status list per command, refusals as error entries, never a throw.

#include <nlohmann/json.hpp>
#include <string>

#include "tools/router-sim/command_line.h"
#include "tools/router-sim/state_data.h"

namespace router_sim {

struct CommandContext {
  std::string remote_addr;  // appears in some router messages ("[http/rci 127.0.0.1]")
  Clock::time_point now = Clock::now();
  std::size_t refused_command = 0;  // a fault: the batch's command at this position (1 = first) is refused
};

// `batch` is the parsed request body, already known to be an array. Returns the reply array.
nlohmann::ordered_json ExecuteBatch(StateData& state, const nlohmann::json& batch,
                                    const CommandContext& context);

// The command families, each in a file of its own; each returns the command's status list.
// "interface ID …": words[0] is "interface".
nlohmann::ordered_json InterfaceCommand(StateData& state, const Words& words, const CommandContext& context);
// "ip route …" (args after "ip route") and "no ip route …" (args after "no ip route").
nlohmann::ordered_json AddRouteCommand(StateData& state, const Words& args);
nlohmann::ordered_json DeleteRouteCommand(StateData& state, const Words& args, const CommandContext& context);

}  // namespace router_sim
