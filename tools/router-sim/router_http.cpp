// The router's own HTTP endpoints: sign-in at /auth and the RCI paths under /rci.

#include <nlohmann/json.hpp>

#include "tools/router-sim/batch_commands.h"
#include "tools/router-sim/sim_impl.h"
#include "tools/router-sim/state_json.h"
#include "tools/router-sim/status.h"
#include "tools/router-sim/wg_import.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

constexpr const char* kSignedInBody = R"({"ndsso":false,"method":"x-ndw2-interactive"})";

// The size check keeps a lone "/" whole, while "/rci/ip/route//" becomes "/rci/ip/route".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

void NotFound(httplib::Response& res, const std::string& path) {
  WriteJson(res, 404, status::Body(status::NoSuchCommand(path)));
}

// For a body that is not JSON or has the wrong shape as a whole. Errors of single commands travel
// inside a 200 reply instead.
void ArgumentParseError(httplib::Response& res) {
  WriteJson(res, 400, status::Body(status::ArgumentParseError()));
}

// GET /rci/show/… and /rci/ip/route; the id of "/rci/show/interface/<id>" may itself hold a "/".
void RciGet(StateData& s, const std::string& path, httplib::Response& res) {
  // Taken once, so all interfaces in a listing are shown as of the same moment.
  const auto now = Clock::now();
  const std::string one = "/rci/show/interface/";
  const std::string saved_one = "/rci/show/sc/interface/";
  if (path == "/rci/show/version") return WriteJson(res, 200, s.version);
  if (path == "/rci/show/system/mode") return WriteJson(res, 200, ModeJson(s));
  if (path == "/rci/show/interface") return WriteJson(res, 200, ShowInterfacesJson(s, now));
  if (path == "/rci/show/sc/interface") return WriteJson(res, 200, SavedInterfacesJson(s));
  if (path == "/rci/show/ip/route") return WriteJson(res, 200, RoutingTableJson(s));
  if (path == "/rci/ip/route") return WriteJson(res, 200, UserRoutesJson(s));
  // The id is everything after the prefix, so an inner "/" stays in it. With no id,
  // "/rci/show/interface/" has already lost its slash in HandleRouter and matched the full listing
  // above.
  if (StartsWith(path, one)) {
    const std::string id = path.substr(one.size());
    // The entry points into the state, which is valid here because HandleRouter calls this
    // function inside state.With().
    if (const InterfaceEntry* entry = s.FindRunning(id))
      return WriteJson(res, 200, ShowInterfaceJson(*entry, now));
    return WriteJson(res, 404, status::Body(status::UnknownInterface(id)));
  }
  if (StartsWith(path, saved_one)) {
    const std::string id = path.substr(saved_one.size());
    if (const Interface* config = s.FindSaved(id)) {
      return WriteJson(res, 200, SavedInterfaceJson(*config, s));
    }
    return WriteJson(res, 404, status::Body(status::UnknownInterface(id)));
  }
  NotFound(res, path);
}

void RciBatch(RouterState& state, const httplib::Request& req, httplib::Response& res,
              std::size_t refusedCommand) {
  // With exceptions turned off, text that does not parse gives a discarded value. That is neither
  // array nor object, so it ends at the 400 below.
  const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  const CommandContext context{req.remote_addr, Clock::now(), refusedCommand};
  if (body.is_array()) {
    // The whole batch runs under one lock, so no other request sees the state between two of its
    // commands.
    json reply = state.With([&](StateData& s) { return ExecuteBatch(s, body, context); });
    return WriteJson(res, 200, reply);
  }
  if (body.is_object() && body.contains("parse")) {  // a single command object gives a single reply
    // The object is wrapped in an array of one so that it takes the same path as a batch, and the
    // reply is unwrapped again.
    json reply =
        state.With([&](StateData& s) { return ExecuteBatch(s, nlohmann::json::array({body}), context); });
    return WriteJson(res, 200, reply[0]);
  }
  ArgumentParseError(res);
}

void RciImport(RouterState& state, const httplib::Request& req, httplib::Response& res) {
  const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
  // Only broken JSON is refused here; any other value goes on to ImportWireguard, whose result is
  // sent with status 200.
  if (body.is_discarded()) return ArgumentParseError(res);
  json reply = state.With([&](StateData& s) { return ImportWireguard(s, body); });
  WriteJson(res, 200, reply);
}

}  // namespace

void RouterSim::Impl::HandleRouter(const httplib::Request& req, httplib::Response& res,
                                   std::size_t refusedCommand) {
  const std::string path = req.path;
  // A copy, so the whole request is judged by one set of credentials even if they are changed
  // meanwhile.
  const Credentials credentials = GetCredentials();
  const std::string cookie = req.get_header_value("Cookie");

  if (path == "/auth") {
    if (req.method == "GET") {
      if (sessions.IsSignedIn(cookie)) return WriteJsonText(res, 200, kSignedInBody);
      return WriteUnauthorized(sessions, credentials.realm, res);
    }
    if (req.method != "POST") return WriteJsonText(res, 405, "{}");
    // The cookie names the session whose challenge is being answered, so without one there is
    // nothing to check the password field against.
    if (!SessionStore::HasAnyCookie(cookie)) return WriteJsonText(res, 400, "{}");
    const nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
    // The order matters: a discarded body fails is_object(), and contains() must come before []
    // because a const object may not be indexed by a missing key.
    if (!body.is_object() || !body.contains("login") || !body["login"].is_string() ||
        !body.contains("password") || !body["password"].is_string()) {
      return WriteJsonText(res, 400, "{}");
    }
    if (sessions.Answer(cookie, body["login"].get<std::string>(), body["password"].get<std::string>(),
                        credentials.login, credentials.realm, credentials.password)) {
      return WriteJsonText(res, 200, kSignedInBody);
    }
    // A wrong answer opens another session, so the client must retry with the new cookie and
    // challenge.
    return WriteUnauthorized(sessions, credentials.realm, res);
  }

  if (path == "/rci" || StartsWith(path, "/rci/")) {
    // Checked before the path is looked at, so an unknown RCI path also gives 401 until the client
    // signs in.
    if (!sessions.IsSignedIn(cookie)) return WriteUnauthorized(sessions, credentials.realm, res);
    if (req.method == "GET") {
      return state.With([&](StateData& s) { RciGet(s, WithoutTrailingSlash(path), res); });
    }
    if (req.method == "POST" && (path == "/rci/" || path == "/rci"))
      return RciBatch(state, req, res, refusedCommand);
    if (req.method == "POST" && WithoutTrailingSlash(path) == "/rci/interface/wireguard/import") {
      return RciImport(state, req, res);
    }
    // Reached by methods other than GET and POST, and by a POST to any other RCI path.
    return NotFound(res, path);
  }

  if (path == "/" && req.method == "GET") {
    res.status = 200;
    res.set_content("<!doctype html><title>" + credentials.realm + "</title><p>router simulator</p>",
                    "text/html");
    return;
  }
  res.status = 404;
  res.set_content("Not Found", "text/plain");
}

}  // namespace router_sim
