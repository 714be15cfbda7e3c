#pragma once
// Internals of RouterSim shared by its source files: the server plumbing (server.cpp), the router's
// HTTP endpoints (router_http.cpp) and the test control surface (control_api.cpp).

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tools/router-sim/fault_injector.h"
#include "tools/router-sim/request_log.h"
#include "tools/router-sim/router_sim.h"
#include "tools/router-sim/router_state.h"
#include "tools/router-sim/session_store.h"

namespace router_sim {

struct Credentials {
  std::string login;
  std::string password;
  std::string realm;
};

class RouterSim::Impl {
 public:
  explicit Impl(Options options);

  int Start(const std::string& host, int port);
  void Stop();

  // router_http.cpp: the router's own endpoints (sign-in and RCI); a batch may have one command refused.
  void HandleRouter(const httplib::Request& req, httplib::Response& res, std::size_t refusedCommand = 0);
  // control_api.cpp: /_sim/… for browser tests.
  void HandleControl(const httplib::Request& req, httplib::Response& res);

  Credentials GetCredentials();
  void SetCredentials(const Credentials& credentials);
  void ResetAll(bool default_interfaces);
  // Forgets the recorded requests and batch commands, and resets the connection count.
  void ClearRequests();

  Options options;
  RouterState state;
  SessionStore sessions;
  FaultInjector faults;
  RequestLog log;
  std::atomic<bool> always_401{false};

  std::mutex server_mutex;  // guards server, thread, host, port
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<bool> listen_done{false};
  std::string host;
  std::atomic<int> port{-1};

 private:
  // Every request goes through here: control paths, recording, faults, then the router.
  void Dispatch(const httplib::Request& req, httplib::Response& res);
  void ApplyFaultReply(const Fault& fault, const httplib::Request& req, httplib::Response& res);
  // The faults that change how the reply travels (trickle, short body, oversized, gzip bomb).
  void ShapeFaultReply(const Fault& fault, const httplib::Request& req, httplib::Response& res);
  void Record(const httplib::Request& req);
  // Waits, but returns early (false) when the server stops.
  bool Sleep(std::chrono::milliseconds delay);

  std::mutex credentials_mutex_;
  Credentials credentials_;
  std::mutex stop_mutex_;
  std::condition_variable stop_wake_;
  bool stopping_ = false;
};

// Shared by router_http.cpp and server.cpp: a 401 reply that opens a new session.
void WriteUnauthorized(SessionStore& sessions, const std::string& realm, httplib::Response& res);
// Texts from requests (ids, commands) may hold bytes that are not UTF-8: they are replaced, not thrown on.
void WriteJson(httplib::Response& res, int status, const nlohmann::ordered_json& body);
void WriteJsonText(httplib::Response& res, int status, const char* body);

}  // namespace router_sim
