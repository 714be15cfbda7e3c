// RouterSim's seeding, inspection and fault methods: each one takes the state lock once.

#include "tools/router-sim/digest.h"
#include "tools/router-sim/sim_impl.h"

namespace router_sim {

// Works on a copy of the current credentials and writes it back, so the realm set by SetRealm
// survives.
void RouterSim::SetCredentials(const std::string& login, const std::string& password) {
  Credentials c = impl_->GetCredentials();
  c.login = login;
  c.password = password;
  impl_->SetCredentials(c);
}

void RouterSim::SetRealm(const std::string& realm) {
  Credentials c = impl_->GetCredentials();
  c.realm = realm;
  impl_->SetCredentials(c);
}

void RouterSim::SetSessionIdle(std::chrono::milliseconds idle) {
  impl_->sessions.SetIdleLimit(idle);
}
void RouterSim::ExpireAllSessions() {
  impl_->sessions.ExpireAll();
}

void RouterSim::Restart() {
  impl_->sessions.ExpireAll();
  impl_->state.With([](StateData& s) { s.RevertToSaved(); });
}

// Both fields change inside one With call, so a reader that goes through With sees the old pair or
// the new one, not a mix.
void RouterSim::SetMode(const std::string& active, const std::string& selected) {
  impl_->state.With([&](StateData& s) {
    s.mode_active = active;
    s.mode_selected = selected;
  });
}

void RouterSim::SetModel(const std::string& model) {
  SetVersionField("model", model);
}
void RouterSim::SetTitle(const std::string& title) {
  SetVersionField("title", title);
}

// Overwrites the member if the key exists and adds it otherwise; the other version members stay.
void RouterSim::SetVersionField(const std::string& key, const std::string& value) {
  impl_->state.With([&](StateData& s) { s.version[key] = value; });
}

// An empty optional is what the control surface stores for {"never": true}; a delay of zero is a
// different value.
void RouterSim::SetConnectDelay(std::optional<std::chrono::milliseconds> delay) {
  impl_->state.With([&](StateData& s) { s.connect_delay = delay; });
}

// Storing an empty optional still creates an entry for the id, which is not the same as having no
// entry.
void RouterSim::SetConnectDelay(const std::string& id, std::optional<std::chrono::milliseconds> delay) {
  impl_->state.With([&](StateData& s) { s.connect_delay_by_id[id] = delay; });
}

void RouterSim::SetAscAsNumbers(bool on) {
  impl_->state.With([&](StateData& s) { s.asc_as_numbers = on; });
}

void RouterSim::SetSingleRouteAsObject(bool on) {
  impl_->state.With([&](StateData& s) { s.single_route_as_object = on; });
}

void RouterSim::Reset(bool default_interfaces) {
  impl_->ResetAll(default_interfaces);
}

void RouterSim::AddInterface(const Interface& interface) {
  impl_->state.With([&](StateData& s) { s.Put(interface); });
}

bool RouterSim::RemoveInterface(const std::string& id) {
  return impl_->state.With([&](StateData& s) { return s.Remove(id); });
}

void RouterSim::AddUserRoute(const UserRoute& route) {
  impl_->state.With([&](StateData& s) { s.routes.push_back(route); });
}

Interface RouterSim::SampleWireguard(int n) {
  const std::string number = std::to_string(n);
  Interface out;
  out.id = "Wireguard" + number;
  out.type = "Wireguard";
  out.description = "VPN " + number;
  out.address = "10.8." + std::to_string(n % 256) + ".2";
  out.mask = "255.255.255.255";
  out.mtu = 1420;
  Wireguard wg;
  // Well-formed 32-byte keys (base64), different per interface; they open nothing.
  wg.public_key = Base64Encode(Sha256Hex("router-sim interface " + number).substr(0, 32));
  wg.listen_port = 51820 + n;
  wg.asc = Asc{"4", "10", "50", "1", "2", "1", "2", "3", "4", "0", "0"};
  WireguardPeer peer;
  peer.public_key = Base64Encode(Sha256Hex("router-sim peer " + number).substr(0, 32));
  peer.endpoint = "vpn" + number + ".example.net:51820";
  peer.keepalive = 25;
  peer.allowed_ips = {{"0.0.0.0", "0.0.0.0"}};
  wg.peers = {peer};
  out.wireguard = wg;
  return out;
}

std::vector<Interface> RouterSim::Interfaces() const {
  return impl_->state.With([](StateData& s) {
    std::vector<Interface> out;
    for (const auto& entry : s.running) out.push_back(entry.config);
    return out;
  });
}

std::optional<Interface> RouterSim::GetInterface(const std::string& id) const {
  return impl_->state.With([&](StateData& s) -> std::optional<Interface> {
    const InterfaceEntry* entry = s.FindRunning(id);
    if (entry == nullptr) return std::nullopt;
    // Copied because entry points into the state, which other threads may change once With
    // returns.
    return entry->config;
  });
}

std::vector<Interface> RouterSim::SavedInterfaces() const {
  return impl_->state.With([](StateData& s) { return s.saved; });
}

std::optional<Interface> RouterSim::GetSavedInterface(const std::string& id) const {
  return impl_->state.With([&](StateData& s) -> std::optional<Interface> {
    const Interface* config = s.FindSaved(id);
    if (config == nullptr) return std::nullopt;
    return *config;
  });
}

std::vector<UserRoute> RouterSim::UserRoutes() const {
  return impl_->state.With([](StateData& s) { return s.routes; });
}

std::vector<UserRoute> RouterSim::SavedUserRoutes() const {
  return impl_->state.With([](StateData& s) { return s.saved_routes; });
}

int RouterSim::SaveCount() const {
  return impl_->state.With([](StateData& s) { return s.save_count; });
}

// Includes commands that were refused or failed, since ExecuteBatch records the text before it
// runs the command.
std::vector<std::string> RouterSim::Commands() const {
  return impl_->state.With([](StateData& s) { return s.commands; });
}

std::vector<RecordedRequest> RouterSim::Requests() const {
  return impl_->log.Requests();
}
size_t RouterSim::ConnectionCount() const {
  return impl_->log.Connections();
}

void RouterSim::ClearRequests() {
  impl_->ClearRequests();
}

void RouterSim::AddFault(const Fault& fault) {
  impl_->faults.Add(fault);
}
void RouterSim::ClearFaults() {
  impl_->faults.Clear();
}
// Separate from the fault list, so ClearFaults does not switch it off.
void RouterSim::SetAlways401(bool on) {
  impl_->always_401 = on;
}

}  // namespace router_sim
