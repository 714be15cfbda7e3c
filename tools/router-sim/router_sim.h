#pragma once
// The router simulator: a real HTTP/1.1 server on loopback that answers like a Keenetic router's RCI
// interface (sign-in, queries, command batches, WireGuard import), with state that tests seed and read
// back, and faults they inject. See README.md beside this file.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/router-sim/types.h"

namespace router_sim {

class RouterSim {
 public:
  explicit RouterSim(Options options = {});
  ~RouterSim();  // stops the server if it runs
  RouterSim(const RouterSim&) = delete;
  RouterSim& operator=(const RouterSim&) = delete;

  // Listens on host:port (port 0 = a free port) and serves on a thread of its own. Returns the bound
  // port, or -1 when binding failed. The state is kept across Stop()/Start(), like a router reboot
  // that keeps its configuration (sessions are kept too; ExpireAllSessions() drops them).
  int Start(const std::string& host = "127.0.0.1", int port = 0);
  void Stop();
  bool Running() const;
  int Port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:PORT" (no trailing slash)

  // --- settings ---
  void SetCredentials(const std::string& login, const std::string& password);
  void SetRealm(const std::string& realm);
  void SetSessionIdle(std::chrono::milliseconds idle);
  void ExpireAllSessions();
  // A router restart: every session is forgotten and what was not saved is lost.
  void Restart();
  void SetMode(const std::string& active, const std::string& selected);
  void SetModel(const std::string& model);
  void SetTitle(const std::string& title);
  void SetVersionField(const std::string& key,
                       const std::string& value);  // any string member of show/version
  // Delay between "interface X up" and the link being connected; nullopt = it never connects.
  void SetConnectDelay(std::optional<std::chrono::milliseconds> delay);
  void SetConnectDelay(const std::string& id, std::optional<std::chrono::milliseconds> delay);
  // Firmware quirks: asc values as JSON numbers in show/sc/interface; one user route as a bare object.
  void SetAscAsNumbers(bool on);
  void SetSingleRouteAsObject(bool on);

  // --- seeding (as if configured AND saved on the router) ---
  void Reset(bool default_interfaces = true);     // state, faults, requests, sessions and counters
  void AddInterface(const Interface& interface);  // adds or replaces by id
  bool RemoveInterface(const std::string& id);
  void AddUserRoute(const UserRoute& route);
  // A ready WireGuard/AWG interface "WireguardN" for the given N (up, connected, with a peer).
  static Interface SampleWireguard(int n);

  // --- inspection ---
  std::vector<Interface> Interfaces() const;  // running configuration, `connected` = current link
  std::optional<Interface> GetInterface(const std::string& id) const;
  std::vector<Interface> SavedInterfaces() const;
  std::optional<Interface> GetSavedInterface(const std::string& id) const;
  std::vector<UserRoute> UserRoutes() const;
  std::vector<UserRoute> SavedUserRoutes() const;
  int SaveCount() const;
  std::vector<std::string> Commands() const;  // every batch command received, in order
  std::vector<RecordedRequest> Requests() const;
  size_t ConnectionCount() const;  // TCP connections accepted (exact: counted at accept)
  void ClearRequests();            // forgets requests and commands, resets the connection count

  // --- faults ---
  void AddFault(const Fault& fault);
  void ClearFaults();
  void SetAlways401(bool on);  // every /rci/ request answers 401 (with a fresh challenge); /auth works

  class Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace router_sim
