/*
 * Runs a batch of router command lines against the simulator's state and collects one reply per
 * item, in the batch's order. ExecuteBatch takes the text out of an item and records it;
 * ExecuteCommand splits it into words and picks the command family, or the save, that works on the
 * same state. A malformed item or an unknown command becomes an error entry and the loop goes on,
 * so later commands still run.
 */
#include "tools/router-sim/batch_commands.h"

#include "tools/router-sim/status.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

json ParseReply(json status_list) {
  return {{"parse", {{"prompt", "(config)"}, {"status", std::move(status_list)}}}};
}

// "system configuration save": the running configuration becomes the saved one.
json SaveConfiguration(StateData& state) {
  // Cleared first, so interfaces that are no longer running drop out of the saved list.
  state.saved.clear();
  for (const auto& entry : state.running) state.saved.push_back(entry.config);
  state.saved_routes = state.routes;
  ++state.save_count;
  return json::array({status::Message("8912996", "Core::System::StartupConfig", "saving (http/rci).")});
}

// One command line; returns its status list.
json ExecuteCommand(StateData& state, const std::string& command, const CommandContext& context) {
  auto words = SplitCommand(command);
  if (!words || words->empty()) return json::array({status::ArgumentParseError()});
  const Words& w = *words;
  if (WordsAt(w, 0, {"system", "configuration", "save"}) && w.size() == 3) return SaveConfiguration(state);
  if (WordsAt(w, 0, {"interface"})) return InterfaceCommand(state, w, context);
  if (WordsAt(w, 0, {"ip", "route"})) return AddRouteCommand(state, Words(w.begin() + 2, w.end()));
  if (WordsAt(w, 0, {"no", "ip", "route"}))
    return DeleteRouteCommand(state, Words(w.begin() + 3, w.end()), context);
  // Takes what the exact match above let through: "system configuration erase" is reported with
  // its third word, "erase".
  if (WordsAt(w, 0, {"system", "configuration"}) && w.size() > 2)
    return json::array({status::NoSuchCommand(w[2])});
  if (WordsAt(w, 0, {"system"}) && w.size() > 1) return json::array({status::NoSuchCommand(w[1])});
  return json::array({status::NoSuchCommand(w[0])});
}

}  // namespace

json ExecuteBatch(StateData& state, const nlohmann::json& batch, const CommandContext& context) {
  json reply = json::array();
  for (const auto& item : batch) {
    const auto parse = item.is_object() ? item.find("parse") : item.end();
    if (!item.is_object() || parse == item.end() || !parse->is_string()) {
      reply.push_back(ParseReply(json::array({status::ArgumentParseError()})));
      continue;
    }
    const std::string command = parse->get<std::string>();
    state.commands.push_back(command);
    // Each earlier item added one reply, so size + 1 is this item's position counted from 1: with
    // refused_command 2, the second item sees 1 + 1. Zero matches no item.
    if (reply.size() + 1 == context.refused_command) {
      reply.push_back(
          ParseReply(json::array({status::Error("7405601", "Command::Base", "refused: " + command)})));
      continue;
    }
    reply.push_back(ParseReply(ExecuteCommand(state, command, context)));
  }
  return reply;
}

}  // namespace router_sim
