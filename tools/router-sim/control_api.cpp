// The test control surface under /_sim/ (loopback only): read the state, seed it, inject faults.

#include <nlohmann/json.hpp>

#include "tools/router-sim/records_json.h"
#include "tools/router-sim/sim_impl.h"
#include "tools/router-sim/state_json.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

// The last form is an IPv4 loopback address mapped into IPv6, which is how a dual-stack socket
// reports an IPv4 client.
bool IsLoopback(const std::string& address) {
  return address.rfind("127.", 0) == 0 || address == "::1" || address.rfind("::ffff:127.", 0) == 0;
}

void Reply(httplib::Response& res, int status, const json& body) {
  WriteJson(res, status, body);
}
void Fail(httplib::Response& res, int status, const std::string& error) {
  Reply(res, status, {{"error", error}});
}
void Ok(httplib::Response& res) {
  Reply(res, 200, {{"ok", true}});
}

template <typename Record>
json ArrayOf(const std::vector<Record>& records) {
  // Starts as an array, so an empty vector gives [] and not null.
  json out = json::array();
  for (const auto& record : records) out.push_back(ToJson(record));
  return out;
}

// The state's members are gathered in one With call and so belong to the same moment. The three
// counters come from other objects afterwards and may already be newer.
json StateJson(RouterSim::Impl& sim) {
  json out = sim.state.With([](StateData& s) {
    json running = json::array();
    for (const auto& entry : s.running) running.push_back(ToJson(entry.config));
    return json{{"mode", ModeJson(s)},         {"version", s.version},
                {"interfaces", running},       {"saved_interfaces", ArrayOf(s.saved)},
                {"routes", ArrayOf(s.routes)}, {"saved_routes", ArrayOf(s.saved_routes)},
                {"save_count", s.save_count},  {"commands", s.commands}};
  });
  out["requests"] = sim.log.Count();
  out["connections"] = sim.log.Connections();
  out["pending_faults"] = sim.faults.Pending();
  return out;
}

// POST /_sim/connect-delay {"ms": N} or {"never": true}, optionally with "id".
std::string SetConnectDelay(RouterSim::Impl& sim, const nlohmann::json& body) {
  std::optional<std::chrono::milliseconds> delay;
  auto never = body.find("never");
  auto ms = body.find("ms");
  // A true "never" wins over "ms", while {"never": false, "ms": 50} goes on to the second branch
  // and sets 50 ms. A negative or fractional "ms" ends in the error.
  if (never != body.end() && never->is_boolean() && never->get<bool>()) {
    delay.reset();
  } else if (ms != body.end() && ms->is_number_integer() && ms->get<int64_t>() >= 0) {
    delay = std::chrono::milliseconds(ms->get<int64_t>());
  } else {
    return "expected {\"ms\": N} or {\"never\": true}";
  }
  auto id = body.find("id");
  // Checked before With, so a rejected request leaves the state as it was.
  if (id != body.end() && !id->is_string()) return "\"id\" must be a string";
  sim.state.With([&](StateData& s) {
    if (id != body.end()) {
      s.connect_delay_by_id[id->get<std::string>()] = delay;
    } else {
      s.connect_delay = delay;
    }
  });
  return {};
}

std::string SetMode(RouterSim::Impl& sim, const nlohmann::json& body) {
  auto active = body.find("active");
  auto selected = body.find("selected");
  if (active == body.end() || !active->is_string()) return "\"active\" must be a string";
  if (selected != body.end() && !selected->is_string()) return "\"selected\" must be a string";
  sim.state.With([&](StateData& s) {
    s.mode_active = active->get<std::string>();
    // mode_active already holds the new value here, so {"active": "x"} alone sets both fields to
    // "x".
    s.mode_selected = selected == body.end() ? s.mode_active : selected->get<std::string>();
  });
  return {};
}

std::string SetVersion(RouterSim::Impl& sim, const nlohmann::json& body) {
  // The members are checked in a loop of their own before the first is stored, so one bad member
  // means that none is written.
  for (const auto& [key, value] : body.items()) {
    if (!value.is_string() && !value.is_object()) return "version members must be strings or objects";
  }
  sim.state.With([&](StateData& s) {
    for (const auto& [key, value] : body.items()) s.version[key] = value;
  });
  return {};
}

std::string AddInterface(RouterSim::Impl& sim, const nlohmann::json& body) {
  Interface interface;
  // FromJson reports a problem as text and success as an empty string; the state is touched only
  // after success.
  if (std::string error = FromJson(body, interface); !error.empty()) return error;
  sim.state.With([&](StateData& s) { s.Put(interface); });
  return {};
}

std::string AddRoute(RouterSim::Impl& sim, const nlohmann::json& body) {
  UserRoute route;
  if (std::string error = FromJson(body, route); !error.empty()) return error;
  sim.state.With([&](StateData& s) { s.routes.push_back(route); });
  return {};
}

std::string AddFault(RouterSim::Impl& sim, const nlohmann::json& body) {
  Fault fault;
  if (std::string error = FromJson(body, fault); !error.empty()) return error;
  sim.faults.Add(fault);
  return {};
}

std::string Always401(RouterSim::Impl& sim, const nlohmann::json& body) {
  auto on = body.find("on");
  if (on == body.end() || !on->is_boolean()) return "expected {\"on\": true|false}";
  sim.always_401 = on->get<bool>();
  return {};
}

std::string Reset(RouterSim::Impl& sim, const nlohmann::json& body) {
  auto defaults = body.find("defaults");
  if (defaults != body.end() && !defaults->is_boolean()) return "\"defaults\" must be a boolean";
  // A missing "defaults" counts as true, so a reset with an empty body asks for the default
  // interfaces.
  sim.ResetAll(defaults == body.end() || defaults->get<bool>());
  return {};
}

std::string RemoveInterface(RouterSim::Impl& sim, const nlohmann::json& body) {
  auto id = body.find("id");
  if (id == body.end() || !id->is_string()) return "expected {\"id\": \"…\"}";
  // The result of Remove is dropped, so the client is not told whether the id was there.
  sim.state.With([&](StateData& s) { s.Remove(id->get<std::string>()); });
  return {};
}

using PostAction = std::string (*)(RouterSim::Impl&, const nlohmann::json&);

// Compares the whole path, so a trailing slash finds nothing; the nullptr becomes a 404 in
// HandleControl.
PostAction FindPostAction(const std::string& path) {
  static const std::pair<const char*, PostAction> kActions[] = {
      {"/_sim/reset", Reset},
      {"/_sim/mode", SetMode},
      {"/_sim/version", SetVersion},
      {"/_sim/interfaces", AddInterface},
      {"/_sim/interfaces/remove", RemoveInterface},
      {"/_sim/routes", AddRoute},
      {"/_sim/connect-delay", SetConnectDelay},
      {"/_sim/faults", AddFault},
      {"/_sim/always-401", Always401},
  };
  for (const auto& [name, action] : kActions) {
    if (path == name) return action;
  }
  return nullptr;
}

}  // namespace

// Works through the loopback check, the GET paths, the POST actions that take no body, and then
// the table of actions that read one. Each earlier step returns with its own response, so the Ok
// at the end is reached only when an action from the table has succeeded.
void RouterSim::Impl::HandleControl(const httplib::Request& req, httplib::Response& res) {
  if (!IsLoopback(req.remote_addr))
    return Fail(res, 403, "the control surface answers loopback clients only");
  const std::string& path = req.path;
  if (req.method == "GET") {
    if (path == "/_sim/state") return Reply(res, 200, StateJson(*this));
    if (path == "/_sim/requests") return Reply(res, 200, ArrayOf(log.Requests()));
    // A GET on a path that takes POST also ends here, with 404 and not 405.
    return Fail(res, 404, "unknown control path");
  }
  if (req.method != "POST") return Fail(res, 405, "use GET or POST");
  // Actions without a body.
  if (path == "/_sim/faults/clear") {
    // Returns before the body is parsed, so whatever was sent along is ignored, as in the next two
    // actions.
    faults.Clear();
    return Ok(res);
  }
  if (path == "/_sim/requests/clear") {
    ClearRequests();
    return Ok(res);
  }
  if (path == "/_sim/sessions/expire") {
    sessions.ExpireAll();
    return Ok(res);
  }
  // Looked up before the body is parsed, so an unknown path gives 404 even with a broken body.
  PostAction action = FindPostAction(path);
  if (action == nullptr) return Fail(res, 404, "unknown control path");
  // An empty body stands for {}. With exceptions turned off, parse returns a discarded value for
  // malformed text, which is not an object and so gets the 400 below.
  const nlohmann::json body =
      req.body.empty() ? nlohmann::json::object() : nlohmann::json::parse(req.body, nullptr, false);
  if (!body.is_object()) return Fail(res, 400, "the body must be a JSON object");
  if (std::string error = action(*this, body); !error.empty()) return Fail(res, 400, error);
  Ok(res);
}

}  // namespace router_sim
