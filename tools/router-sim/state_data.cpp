/*
 * Keeps the simulated router's interfaces in two lists, running entries with an index and link
 * timing, and saved configurations, both searched by id from front to back. Put and Remove change
 * the two lists together, while RevertToSaved rebuilds the running one from the saved one. A link
 * coming up waits in connect_at until Settle finds it due, so Settle has to run before link state
 * is read.
 */
#include "tools/router-sim/state_data.h"

#include <algorithm>

#include "tools/router-sim/firmware.h"

namespace router_sim {

// The pointer leads into the `running` vector: a Put that adds an entry, a Remove or a
// RevertToSaved can leave it dangling. Null means no entry has this id.
InterfaceEntry* StateData::FindRunning(const std::string& id) {
  auto it = std::find_if(running.begin(), running.end(), [&](const auto& e) { return e.config.id == id; });
  return it == running.end() ? nullptr : &*it;
}

const InterfaceEntry* StateData::FindRunning(const std::string& id) const {
  auto it = std::find_if(running.begin(), running.end(), [&](const auto& e) { return e.config.id == id; });
  return it == running.end() ? nullptr : &*it;
}

const Interface* StateData::FindSaved(const std::string& id) const {
  auto it = std::find_if(saved.begin(), saved.end(), [&](const auto& i) { return i.id == id; });
  return it == saved.end() ? nullptr : &*it;
}

void StateData::Put(const Interface& config) {
  if (InterfaceEntry* entry = FindRunning(config.id)) {
    entry->config = config;
    // A pending connect would let Settle overwrite the `connected` flag that the new configuration
    // brings. The index and up_since stay as they were.
    entry->connect_at.reset();
  } else {
    // Remove never lowers next_index, so the index of a removed interface is not handed out again.
    running.push_back(InterfaceEntry{config, next_index++, std::nullopt, Clock::now()});
  }
  auto saved_one = std::find_if(saved.begin(), saved.end(), [&](const auto& i) { return i.id == config.id; });
  if (saved_one == saved.end()) {
    saved.push_back(config);
  } else {
    *saved_one = config;
  }
}

void StateData::RevertToSaved() {
  std::vector<InterfaceEntry> restored;
  for (const Interface& config : saved) {
    // The lookup needs the old list, so `running` is replaced only after the loop. With A at 0, B
    // at 1 and next_index 2, a saved A and C come back as A at 0 and C at 2.
    const InterfaceEntry* before = FindRunning(config.id);
    restored.push_back(
        InterfaceEntry{config, before ? before->index : next_index++, std::nullopt, Clock::now()});
  }
  running = std::move(restored);
  routes = saved_routes;
}

bool StateData::Remove(const std::string& id) {
  size_t removed = std::erase_if(running, [&](const auto& e) { return e.config.id == id; });
  // Both erases run whatever the first one found, so an interface present in just one list still
  // counts as removed.
  removed += std::erase_if(saved, [&](const auto& c) { return c.id == id; });
  return removed > 0;
}

void StateData::Settle(Clock::time_point now) {
  for (auto& entry : running) {
    // An entry that is administratively down keeps its connect_at and connects at the first call
    // after it is up again.
    if (entry.connect_at && now >= *entry.connect_at && entry.config.up) {
      entry.config.connected = true;
      entry.connect_at.reset();
      // Uptime counts from this call, not from the moment the delay ran out.
      entry.up_since = now;
    }
  }
}

std::optional<std::chrono::milliseconds> StateData::ConnectDelayFor(const std::string& id) const {
  auto it = connect_delay_by_id.find(id);
  // A stored nullopt is an answer of its own (this link never connects) and does not fall back to
  // the general delay.
  return it == connect_delay_by_id.end() ? connect_delay : it->second;
}

bool StateData::TakesSecondGenerationAsc() const {
  const auto release = version.find("release");
  // A missing or non-text release counts as first generation instead of throwing. The call below
  // needs its namespace, since the member of the same name hides the free function.
  return release != version.end() && release->is_string() &&
         router_sim::TakesSecondGenerationAsc(release->get<std::string>());
}

// Only `release` and `title` follow the argument; the other members are fixed.
nlohmann::ordered_json DefaultVersion(const std::string& release) {
  return {
      {"release", release},
      {"sandbox", "stable"},
      {"title", TitleOf(release)},
      {"arch", "mips"},
      {"ndm", {{"exact", "0-5a4d6ee"}, {"cdate", "11 Jul 2024"}}},
      {"bsp", {{"exact", "0-2c9d7d1"}, {"cdate", "11 Jul 2024"}}},
      {"ndw",
       {{"version", "4.3.6.4"},
        {"features", "wifi_button,flexible_menu,emulate_firmware_progress"},
        {"components", "ddns,dot,doh,ipsec,l2tp,pptp,sstp,wireguard,opkg"}}},
      {"ndw4", {{"version", "4.3.6.4"}}},
      {"manufacturer", "Keenetic Ltd."},
      {"vendor", "Keenetic"},
      {"series", "KN"},
      {"model", "Keenetic Ultra"},
      {"hw_version", "10188000"},
      {"hw_type", "router"},
      {"hw_id", "KN-1811"},
      {"device", "Ultra"},
      {"region", "EU"},
      {"description", "Keenetic Ultra (KN-1811)"},
      {"prompt", "Keenetic Ultra"},
  };
}

namespace {

Interface Wired(const char* id, const char* type, const char* description, const char* address) {
  Interface out;
  out.id = id;
  out.type = type;
  out.description = description;
  out.address = address;
  out.mask = *address == '\0' ? "" : "255.255.255.0";
  return out;
}

}  // namespace

// The ISP entry alone has defaultgw, so it gives the one default route of a fresh router.
std::vector<Interface> DefaultInterfaces() {
  Interface isp = Wired("GigabitEthernet1", "GigabitEthernet", "Internet", "198.51.100.23");
  isp.global = true;
  isp.defaultgw = true;
  isp.gateway = "198.51.100.1";
  Interface home = Wired("Bridge0", "Bridge", "Home", "192.168.1.1");
  home.security_level = "private";
  Interface port = Wired("GigabitEthernet0/0", "Port", "", "");
  port.name = "0";  // switch ports are listed under their number
  port.security_level = "";
  return {isp, home, port};
}

}  // namespace router_sim
