#pragma once
// The router's state as plain data. RouterState guards it with one mutex; the command, import and JSON
// code works on it while that mutex is held.

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tools/router-sim/types.h"

namespace router_sim {

using Clock = std::chrono::steady_clock;

struct InterfaceEntry {
  Interface config;  // running configuration; config.connected is the simulated link
  int index = 0;     // the "index" member of /rci/show/interface
  std::optional<Clock::time_point> connect_at;  // set by "interface X up" while the link comes up
  Clock::time_point up_since = Clock::now();
};

struct StateData {
  std::string mode_active = "router";
  std::string mode_selected = "router";
  nlohmann::ordered_json version;
  std::vector<InterfaceEntry> running;
  std::vector<Interface> saved;
  std::vector<UserRoute> routes;
  std::vector<UserRoute> saved_routes;
  int save_count = 0;
  int next_index = 0;
  // Delay between "interface X up" and the link being connected; nullopt = never connects.
  std::optional<std::chrono::milliseconds> connect_delay = std::chrono::milliseconds(0);
  std::map<std::string, std::optional<std::chrono::milliseconds>> connect_delay_by_id;
  std::vector<std::string> commands;  // every batch command received, in order
  // Firmware quirks seen in the field, off unless a test asks for them.
  bool asc_as_numbers = false;
  bool single_route_as_object = false;

  InterfaceEntry* FindRunning(const std::string& id);
  const InterfaceEntry* FindRunning(const std::string& id) const;
  const Interface* FindSaved(const std::string& id) const;
  // Adds or replaces an interface by id in both the running and the saved configuration.
  void Put(const Interface& config);
  // Removes an interface from both configurations; true when it was in either.
  bool Remove(const std::string& id);
  // A reboot: the running configuration becomes the saved one again (links come back up at once).
  void RevertToSaved();
  // Links whose connect delay has passed become connected.
  void Settle(Clock::time_point now);
  std::optional<std::chrono::milliseconds> ConnectDelayFor(const std::string& id) const;
  // Whether the release /rci/show/version reports takes S3, S4, I1–I5 and H ranges.
  bool TakesSecondGenerationAsc() const;
};

// /rci/show/version of a router that runs `release`.
nlohmann::ordered_json DefaultVersion(const std::string& release);
std::vector<Interface> DefaultInterfaces();

}  // namespace router_sim
