#include "shell/devserver/server.h"

#include <fmt/format.h>
#include <httplib.h>

#include <atomic>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <thread>

#include "shell/content_type.h"
#include "shell/devserver/bounded_http_server.h"
#include "shell/devserver/connection_threads.h"
#include "shell/devserver/peer_admission.h"
#include "shell/devserver/peer_user.h"
#include "shell/devserver/request_guard.h"
#include "shell/embedded_page.h"

namespace mireloui::shell::devserver {

namespace {

// Calls are small JSON texts; anything this large is not one (413).
constexpr std::size_t kLargestBody = 1024 * 1024;
// Idle connections are dropped soon, so stopping does not wait long for them; busy ones are kept
// for many calls instead of the library's five.
constexpr time_t kKeepAliveSeconds = 1;
constexpr std::size_t kCallsPerConnection = 1000;
constexpr const char* kEventsPath = "/bridge/events";
constexpr const char* kCallPath = "/bridge/call";

void Refuse(httplib::Response& response, int status, const std::string& reason) {
  response.status = status;
  response.set_content(reason + "\n", "text/plain; charset=utf-8");
}

// Whether a body follows the request's head: one of a given length, a chunked one, or (a POST, PUT,
// PATCH or DELETE that gives no length) one that lasts until the client closes, as the library reads it.
bool AnnouncesBody(const httplib::Request& request) {
  if (request.has_header("Transfer-Encoding")) return true;
  if (request.has_header("Content-Length")) return request.get_header_value("Content-Length") != "0";
  static const std::set<std::string> kMethodsWithBody = {"POST", "PUT", "PATCH", "DELETE", "PRI"};
  return kMethodsWithBody.contains(request.method);
}

// The body's length as the request gives it (one past any number: the largest); 0 when it gives none
// that reads as a number.
std::uint64_t AnnouncedLength(const httplib::Request& request) {
  const std::string text = request.get_header_value("Content-Length");
  std::uint64_t length = 0;
  const std::from_chars_result read = std::from_chars(text.data(), text.data() + text.size(), length);
  return read.ec == std::errc::result_out_of_range ? UINT64_MAX : length;
}

// Flushed at once: Windows' C library buffers the error stream when it is a pipe or a file.
void NoteOnStandardError(const char* program, const std::string& line) {
  fmt::print(stderr, "{}: {}\n", program, line);
  std::fflush(stderr);
}

}  // namespace

class Server::Impl {
 public:
  Impl(const Dispatcher& dispatcher, std::string token, EventStream& events, ServerLimits limits,
       ThreadStarter startThread)
      : dispatcher_(dispatcher),
        token_(std::move(token)),
        events_(events),
        limits_(limits),
        peers_(OwnUser(), limits.refusalsNotedEvery,
               [program = limits.program](const std::string& line) { NoteOnStandardError(program, line); }),
        server_(limits.head, limits.bodyWithin,
                [this](socket_t accepted) { return peers_.Admits(PeerUser(accepted)); }) {
    server_.new_task_queue = [startThread] { return new ConnectionThreads(startThread); };
    server_.set_socket_options([this](socket_t listening) {
      httplib::default_socket_options(listening);
      listeningSocket_ = listening;
    });
    server_.set_keep_alive_timeout(kKeepAliveSeconds);
    server_.set_keep_alive_max_count(kCallsPerConnection);
    // Replies go out in several writes; without this each call waits for a delayed ACK.
    server_.set_tcp_nodelay(true);
    server_.set_payload_max_length(kLargestBody);
    // Runs before a request's body is read: a refused call, or a body where none is taken, costs no
    // more than its headers.
    server_.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
      const bool withBody = AnnouncesBody(request);
      if (const std::optional<std::string> refusal = Refusal(request)) {
        Refuse(response, ConnectionThreads::ServedWithoutThread() ? 503 : 403, *refusal);
      } else if (withBody && !TakesBody(request)) {
        RefuseBody(request, response);
      } else if (AnnouncedLength(request) > kLargestBody) {
        Refuse(response, 413, "payload too large: a call takes at most 1 MiB");
      } else {
        return httplib::Server::HandlerResponse::Unhandled;
      }
      // A body left unread cannot be told from the next request: the connection ends with the answer.
      if (ConnectionThreads::ServedWithoutThread() || withBody) response.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    });
    server_.Get(kEventsPath, [this](const httplib::Request& request, httplib::Response& response) {
      ServeEvents(request, response);
    });
    server_.Get(std::string(SessionGate::kExchangePrefix) + "([0-9a-f]+)",
                [this](const httplib::Request& request, httplib::Response& response) {
                  ServeExchange(request, response);
                });
    server_.Get(R"(/.*)", [](const httplib::Request& request, httplib::Response& response) {
      ServePageFile(request, response);
    });
    server_.Post(kCallPath, [this](const httplib::Request& request, httplib::Response& response) {
      ServeCall(request, response);
    });
  }

  void AdmitBySession(SessionGate& gate) { sessions_ = &gate; }

  mirelo::Result<int> Bind(const ListenAddress& listen) {
    if (!server_.Ready()) return {-1, mirelo::Error::New("cannot make the server's stop descriptor")};
    const int port = listen.port == 0
                         ? server_.bind_to_any_port(listen.bindHost)
                         : (server_.bind_to_port(listen.bindHost, listen.port) ? listen.port : -1);
    // The library listens with a queue of 5; connections beyond those served must wait in the queue,
    // not be turned away, so it is made as long as the system allows.
    if (port < 0 || ::listen(listeningSocket_, SOMAXCONN) != 0) {
      return {-1, mirelo::Error::Format("cannot listen on {}:{}", ListenAddress::UrlHost(listen.host),
                                        listen.port)};
    }
    guard_.emplace(listen, port, token_);
    return {port, {}};
  }

  void Listen() {
    server_.listen_after_bind();
    listenEnded_ = true;
  }

  void Stop() {
    events_.Close();  // open streams would keep their connections, and the stop, waiting
    // The server ignores a stop that comes before its loop runs; wait until the loop has started.
    while (!server_.is_running() && !listenEnded_) std::this_thread::yield();
    server_.StopWithin(limits_.stopWithin);
  }

 private:
  // Progress events leave the server under the same guards as calls: the page's own origin and the token
  // (or the session, which the stream then holds while it lasts: its page is still there).
  void ServeEvents(const httplib::Request& request, httplib::Response& response) const {
    if (request.has_header("Origin") && !guard_->OriginAllowed(request.get_header_value("Origin"))) {
      return Refuse(response, 403, "forbidden: events are sent only to this server's own page");
    }
    if (const std::optional<std::string> refusal = AccessRefusal(request)) {
      return Refuse(response, 403, *refusal);
    }
    if (!ConnectionThreads::TakeStreamPlace()) {
      return Refuse(response, 503, "busy: every place for a progress stream is taken");
    }
    if (sessions_ == nullptr) return events_.Serve(response, limits_.streams);
    const std::vector<std::uint64_t> held = sessions_->Hold(request.get_header_value("Cookie"));
    if (held.empty()) return Refuse(response, 403, "forbidden: the session ended just now");
    events_.Serve(response, limits_.streams, [this, held] { sessions_->Release(held); });
  }

  static void ServePageFile(const httplib::Request& request, httplib::Response& response) {
    const EmbeddedFile* file = FindPageFile(request.path);
    if (file == nullptr) return Refuse(response, 404, "not found");
    response.set_header("Content-Security-Policy", kContentSecurityPolicy);
    response.set_header("X-Content-Type-Options", "nosniff");
    response.set_content(file->content.data(), file->content.size(), std::string(ContentTypeFor(file->path)));
  }

  static bool TakesBody(const httplib::Request& request) {
    return request.method == "POST" && request.path == kCallPath;
  }

  // Answers a request with a body to an address that takes none, before the body is read.
  void RefuseBody(const httplib::Request& request, httplib::Response& response) const {
    const bool known = request.path == kEventsPath || request.path == kCallPath ||
                       (sessions_ != nullptr && request.path.starts_with(SessionGate::kExchangePrefix)) ||
                       FindPageFile(request.path) != nullptr;
    if (!known) return Refuse(response, 404, "not found");
    response.set_header("Allow", request.path == kCallPath ? "POST" : "GET");
    Refuse(response, 405, "method not allowed: this address takes no request body");
  }

  // Why a request is not served, judged from its headers alone; nothing when it may go on.
  std::optional<std::string> Refusal(const httplib::Request& request) const {
    if (ConnectionThreads::ServedWithoutThread())
      return "busy: no thread could be started for this connection";
    if (!guard_->HostAllowed(request.get_header_value("Host"))) {
      return "forbidden: the Host header does not name this server";
    }
    if (request.path != kCallPath) return std::nullopt;
    if (request.has_header("Origin") && !guard_->OriginAllowed(request.get_header_value("Origin"))) {
      return "forbidden: calls are accepted only from this server's own page";
    }
    return AccessRefusal(request);
  }

  // The token rule of the web mode, or the session cookie once a gate admits by session.
  std::optional<std::string> AccessRefusal(const httplib::Request& request) const {
    if (sessions_ != nullptr) {
      if (sessions_->Admits(request.get_header_value("Cookie"))) return std::nullopt;
      return "forbidden: missing or wrong session cookie";
    }
    if (guard_->TokenMatches(request.get_header_value("X-Bridge-Token"))) return std::nullopt;
    return "forbidden: missing or wrong X-Bridge-Token";
  }

  // The page's first load: a good ticket becomes the session cookie, and the browser goes on to the page.
  void ServeExchange(const httplib::Request& request, httplib::Response& response) const {
    response.set_header("Cache-Control", "no-store");
    if (sessions_ == nullptr) return Refuse(response, 404, "not found");
    const std::optional<std::string> cookie = sessions_->Redeem(request.matches[1]);
    if (!cookie) {
      return Refuse(response, 403,
                    "forbidden: this window address was used already or came too late; start the program "
                    "again");
    }
    response.set_header("Set-Cookie", *cookie);
    response.set_redirect("/", 303);
  }

  void ServeCall(const httplib::Request& request, httplib::Response& response) const {
    const std::optional<BridgeCall> call = ParseBridgeCall(request.body);
    if (!call)
      return Refuse(response, 400, "bad request: the body must be {\"name\": TEXT, \"args\": [...]}");
    if (!dispatcher_.Knows(call->name)) return Refuse(response, 404, "unknown method " + call->name);
    const CallOutcome outcome = dispatcher_.Run(*call);
    nlohmann::ordered_json reply;
    if (outcome.error) {
      reply["error"] = *outcome.error;
    } else {
      reply["result"] = outcome.result;
    }
    response.set_content(ToJsonText(reply), "application/json");
  }

  const Dispatcher& dispatcher_;
  std::string token_;
  EventStream& events_;
  ServerLimits limits_;
  PeerAdmission peers_;
  std::optional<RequestGuard> guard_;
  SessionGate* sessions_ = nullptr;
  std::atomic<bool> listenEnded_{false};
  socket_t listeningSocket_ = INVALID_SOCKET;
  BoundedHttpServer server_;
};

Server::Server(const Dispatcher& dispatcher, std::string token, EventStream& events, ServerLimits limits,
               ThreadStarter startThread)
    : impl_(std::make_unique<Impl>(dispatcher, std::move(token), events, limits, std::move(startThread))) {}

Server::~Server() = default;

void Server::AdmitBySession(SessionGate& gate) {
  impl_->AdmitBySession(gate);
}

mirelo::Result<int> Server::Bind(const ListenAddress& listen) {
  return impl_->Bind(listen);
}

void Server::Listen() {
  impl_->Listen();
}

void Server::Stop() {
  impl_->Stop();
}

}  // namespace mireloui::shell::devserver
