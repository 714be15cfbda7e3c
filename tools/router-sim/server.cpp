// RouterSim: server lifecycle, the httplib wiring, request recording and fault injection.

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "tools/router-sim/counting_pool.h"
#include "tools/router-sim/reply_shaping.h"
#include "tools/router-sim/sim_impl.h"
#include "tools/router-sim/socket_tools.h"

namespace router_sim {
namespace {

// Set by the pre-routing handler on its thread when it produced the reply itself, so the error handler
// (which httplib calls for every reply of status 400 or more) leaves that reply alone.
thread_local bool g_answered_in_pre_routing = false;

// Picks the handler that dispatches a request: these methods wait until httplib has read the body,
// the others go straight from pre-routing.
bool CarriesBody(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH";
}

// Entries that httplib itself adds to the header map; Record() drops them so the log holds what
// the client sent.
bool IsHttplibHeader(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

// Cuts a JSON body so that it no longer parses (a strict prefix of an object or array never does).
std::string Malformed(const std::string& body) {
  // Half of {"a":1} is {"a, which is already broken. Half of 1234 is 12, still valid JSON, so a
  // brace is added.
  std::string cut = body.substr(0, body.size() / 2);
  if (nlohmann::json::accept(cut)) cut += "{";
  return cut;
}

}  // namespace

// The state and sessions are built from the options member, not from the moved-from argument, so
// options must stay declared before them.
RouterSim::Impl::Impl(Options opts)
    : options(std::move(opts)),
      state(options.default_interfaces, options.release, options.asc_numbers),
      sessions(options.session_idle),
      credentials_{options.login, options.password, options.realm} {}

Credentials RouterSim::Impl::GetCredentials() {
  std::lock_guard lock(credentials_mutex_);
  return credentials_;
}

void RouterSim::Impl::SetCredentials(const Credentials& credentials) {
  std::lock_guard lock(credentials_mutex_);
  credentials_ = credentials;
}

void RouterSim::Impl::ClearRequests() {
  log.Clear();
  state.With([](StateData& s) { s.commands.clear(); });
}

// Credentials and the session idle limit are left as they are, and a running server keeps serving.
void RouterSim::Impl::ResetAll(bool default_interfaces) {
  state.Reset(default_interfaces);
  faults.Clear();
  log.Clear();
  sessions.ExpireAll();
  always_401 = false;
}

// If the server already runs, the arguments are ignored and its port is returned. The members
// change only after binding worked, so a failed call can be repeated.
int RouterSim::Impl::Start(const std::string& bind_host, int bind_port) {
  std::lock_guard lock(server_mutex);
  if (server) return port;
  auto fresh = std::make_unique<httplib::Server>();
  // At least two workers, so that one reply held back by a fault does not occupy the whole pool.
  const size_t threads = static_cast<size_t>(std::max(2, options.threads));
  fresh->new_task_queue = [this, threads] { return new CountingPool(threads, log); };
  fresh->set_payload_max_length(options.body_limit);
  fresh->set_tcp_nodelay(true);  // headers and body go out in two writes; Nagle would hold the second
  fresh->set_keep_alive_max_count(1000000);
  fresh->set_keep_alive_timeout(options.keep_alive_timeout.count());
  fresh->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Written for each request, because worker threads are reused and an old value would mislead
    // the error handler.
    g_answered_in_pre_routing = !CarriesBody(req.method);
    if (!g_answered_in_pre_routing) return httplib::Server::HandlerResponse::Unhandled;  // body not read yet
    Dispatch(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  // Requests with a body reach no route, so httplib reads the body, answers 404 and asks this handler.
  fresh->set_error_handler(
      httplib::Server::HandlerWithResponse([this](const httplib::Request& req, httplib::Response& res) {
        // A 404 here means the body was read and no route matched. Other errors, such as 413 for a
        // body over the limit, are httplib's own and stay.
        if (g_answered_in_pre_routing || res.status != 404 || !CarriesBody(req.method)) {
          return httplib::Server::HandlerResponse::Unhandled;
        }
        res.status = 200;
        Dispatch(req, res);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Both ways of binding are reduced to one result: the bound port, or a value that is not
  // positive on failure.
  int bound = bind_port == 0 ? fresh->bind_to_any_port(bind_host)
                             : (fresh->bind_to_port(bind_host, bind_port) ? bind_port : -1);
  if (bound <= 0) return -1;
  {
    // An earlier Stop() leaves the flag set, which would make every Sleep() on the restarted
    // server return at once.
    std::lock_guard stop_lock(stop_mutex_);
    stopping_ = false;
  }
  // Must be reset before the thread starts, or the wait below and the loop in Stop() would take
  // the last run's value for this one.
  listen_done = false;
  server = std::move(fresh);
  host = bind_host;
  port = bound;
  // The raw pointer stays valid because Stop() joins this thread before it destroys the server.
  thread = std::thread([this, srv = server.get()] {
    BlockSigpipeInThisThread();
    srv->listen_after_bind();
    listen_done = true;
  });
  // stop() is a no-op until the listen loop runs, so do not hand out a server that could not be stopped.
  while (!server->is_running() && !listen_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return bound;
}

void RouterSim::Impl::Stop() {
  std::lock_guard lock(server_mutex);
  if (!server) return;
  {
    // Set under the mutex, so a Sleep() that has just tested the flag cannot miss the wake-up and
    // wait out its full delay.
    std::lock_guard stop_lock(stop_mutex_);
    stopping_ = true;
  }
  stop_wake_.notify_all();
  server->stop();
  // Idle keep-alive connections would hold their workers until the keep-alive time-out: end them.
  while (!listen_done) {
    // Repeated until the listen loop ends, since a connection may become idle only after an
    // earlier pass.
    ShutdownAllConnections(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  thread.join();
  server.reset();
  port = -1;
}

bool RouterSim::Impl::Sleep(std::chrono::milliseconds delay) {
  std::unique_lock lock(stop_mutex_);
  // wait_for returns the flag's value, so true here means that the full delay passed without a
  // stop.
  return !stop_wake_.wait_for(lock, delay, [this] { return stopping_; });
}

// The body is empty for requests dispatched from pre-routing, which runs before any body is read.
void RouterSim::Impl::Record(const httplib::Request& req) {
  RecordedRequest record;
  record.method = req.method;
  record.path = req.path;
  record.target = req.target;
  for (const auto& [name, value] : req.headers) {
    if (!IsHttplibHeader(name)) record.headers.emplace_back(name, value);
  }
  record.body = req.body;
  record.remote_addr = req.remote_addr;
  record.remote_port = req.remote_port;
  log.Record(std::move(record));
}

void RouterSim::Impl::ApplyFaultReply(const Fault& fault, const httplib::Request& req,
                                      httplib::Response& res) {
  if (fault.close_connection) {
    ShutdownConnection(req.local_port, req.remote_port);
    res.status = 500;  // never reaches the client: its connection is gone
    return;
  }
  // A 401 without a body of its own becomes a real challenge with a new session; one with a body
  // is sent as given.
  if (fault.status && *fault.status == 401 && !fault.body) {
    WriteUnauthorized(sessions, GetCredentials().realm, res);
    return;
  }
  if (fault.status || fault.body) {
    // A fault with only a body goes out as 200, and one with only a status gets an empty body.
    res.status = fault.status.value_or(200);
    res.body.clear();
    res.set_content(fault.body.value_or(""), fault.content_type.c_str());
  }
  if (!fault.location.empty()) res.set_header("Location", fault.location);
}

void RouterSim::Impl::ShapeFaultReply(const Fault& fault, const httplib::Request& req,
                                      httplib::Response& res) {
  // Runs last, once the body is settled, because these helpers replace it with a content provider.
  if (fault.oversized_body > 0) OversizedBody(res, fault.oversized_body);
  if (fault.gzip_bomb > 0) GzipBomb(res, fault.gzip_bomb);
  if (fault.short_body && fault.reset) {
    // The ports are copied because the callback runs while the body is being sent, after this
    // function has returned.
    ShortBody(res, [local = req.local_port, remote = req.remote_port] { ResetConnection(local, remote); });
  } else if (fault.short_body) {
    ShortBody(res);
  }
  if (fault.trickle.count() > 0) {
    TrickleBody(res, fault.trickle, [this](std::chrono::milliseconds interval) { return Sleep(interval); });
  }
}

void RouterSim::Impl::Dispatch(const httplib::Request& req, httplib::Response& res) {
  // Control requests leave before recording and fault matching, so they neither show in the log
  // nor take a fault.
  if (req.path.rfind("/_sim/", 0) == 0) {
    HandleControl(req, res);
    return;
  }
  Record(req);
  std::optional<Fault> fault = faults.Take(req.method, req.path);
  if (fault && fault->delay.count() > 0) Sleep(fault->delay);
  if (fault && fault->restart) {
    // Sessions and state are reverted before the connection is cut, so a client that reconnects at
    // once meets the restarted router.
    sessions.ExpireAll();
    state.With([](StateData& s) { s.RevertToSaved(); });
    ShutdownConnection(req.local_port, req.remote_port);
    res.status = 500;  // never reaches the client: the router went away
    return;
  }
  if (fault && fault->never_answer) {
    // Holds this worker until Stop() wakes it.
    Sleep(std::chrono::hours(24));
    res.status = 503;  // the simulator is stopping
    return;
  }
  const bool replaces = fault && (fault->close_connection || fault->status || fault->body);
  // Without pass_through the router never sees the request. With it, a batch is executed and only
  // its answer is replaced below, as when a reply gets lost after the work was done.
  if (replaces && !fault->pass_through) {
    ApplyFaultReply(*fault, req, res);
    ShapeFaultReply(*fault, req, res);
    return;
  }
  if (always_401 && req.path.rfind("/rci", 0) == 0) {
    WriteUnauthorized(sessions, GetCredentials().realm, res);
  } else {
    HandleRouter(req, res, fault ? static_cast<std::size_t>(fault->refuse_command) : 0);
  }
  if (replaces) ApplyFaultReply(*fault, req, res);
  // Must come before the shaping, which takes the body over.
  if (fault && fault->malformed_json) res.body = Malformed(res.body);
  if (fault) ShapeFaultReply(*fault, req, res);
}

void WriteJson(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  res.set_content(body.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace),
                  "application/json");
}

void WriteJsonText(httplib::Response& res, int status, const char* body) {
  res.status = status;
  res.set_content(body, "application/json");
}

void WriteUnauthorized(SessionStore& sessions, const std::string& realm, httplib::Response& res) {
  Challenge c = sessions.Open();
  res.status = 401;
  // set_header adds rather than replaces, so headers from a router reply that a fault overrides
  // would otherwise remain, including a second Set-Cookie.
  res.headers.clear();
  res.set_header("X-NDM-Realm", realm);
  res.set_header("X-NDM-Challenge", c.challenge);
  res.set_header("Set-Cookie", c.cookie_name + "=" + c.cookie_value + "; Path=/; SameSite=Lax; Max-Age=300");
  res.set_header(
      "WWW-Authenticate",
      fmt::format("x-ndw2-interactive realm=\"{}\" challenge=\"{}\" session_id=\"{}\" session_cookie=\"{}\"",
                  realm, c.challenge, c.cookie_value, c.cookie_name));
  res.body.clear();
  res.set_content("", "text/plain");
}

// ---- RouterSim: thin forwarding to Impl and the state ----

RouterSim::RouterSim(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}
// The serving thread uses Impl, so it must be joined before impl_ is destroyed.
RouterSim::~RouterSim() {
  Stop();
}

int RouterSim::Start(const std::string& host, int port) {
  return impl_->Start(host, port);
}
void RouterSim::Stop() {
  impl_->Stop();
}
bool RouterSim::Running() const {
  return impl_->port > 0;
}
int RouterSim::Port() const {
  return impl_->port;
}

std::string RouterSim::BaseUrl() const {
  std::lock_guard lock(impl_->server_mutex);
  const std::string& host = impl_->host;
  bool v6 = host.find(':') != std::string::npos;
  return fmt::format("http://{}{}{}:{}", v6 ? "[" : "", host, v6 ? "]" : "", impl_->port.load());
}

}  // namespace router_sim
