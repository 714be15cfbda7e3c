/*
 * Turns the simulator's records into JSON and reads them back. Writing is complete: each key
 * appears, and an interface without a WireGuard part, or one without ASC values, shows null there.
 * Reading is lenient: absent keys keep what the record already holds, so a short object is enough.
 * The FromJson functions run their reads inside Guarded and report failure as a text, where an
 * empty string means success.
 */
#include "tools/router-sim/records_json.h"

#include <algorithm>

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;

// A missing key and a null both leave the field as it was. A value of the wrong type throws, which
// Guarded turns into the error text.
template <typename T>
void Read(const nlohmann::json& in, const char* key, T& field) {
  auto it = in.find(key);
  if (it != in.end() && !it->is_null()) field = it->get<T>();
}

json AscJson(const Asc& asc) {
  json out;
  for (const AscField& field : kAscFields) out[field.key] = asc.*field.member;
  return out;
}

void ReadAsc(const nlohmann::json& in, Asc& out) {
  for (const AscField& field : kAscFields) Read(in, field.key, out.*field.member);
}

json PeerJson(const WireguardPeer& peer) {
  // Created as an array so that a peer without allowed addresses gives [] and not null.
  json allowed = json::array();
  for (const auto& ip : peer.allowed_ips) allowed.push_back({{"address", ip.address}, {"mask", ip.mask}});
  return {{"public_key", peer.public_key},       {"comment", peer.comment},
          {"preshared_key", peer.preshared_key}, {"endpoint", peer.endpoint},
          {"keepalive", peer.keepalive},         {"allowed_ips", allowed}};
}

void ReadPeer(const nlohmann::json& in, WireguardPeer& out) {
  Read(in, "public_key", out.public_key);
  Read(in, "comment", out.comment);
  Read(in, "preshared_key", out.preshared_key);
  Read(in, "endpoint", out.endpoint);
  Read(in, "keepalive", out.keepalive);
  if (auto it = in.find("allowed_ips"); it != in.end()) {
    // When the key is present its value must be an array; anything else, null included, throws.
    // Entries are appended to those out already holds.
    for (const auto& item : it->get<std::vector<nlohmann::json>>()) {
      AllowedIp ip;
      Read(item, "address", ip.address);
      Read(item, "mask", ip.mask);
      out.allowed_ips.push_back(ip);
    }
  }
}

json WireguardJson(const Wireguard& wg) {
  json peers = json::array();
  for (const auto& peer : wg.peers) peers.push_back(PeerJson(peer));
  return {{"public_key", wg.public_key},
          {"listen_port", wg.listen_port},
          {"asc", wg.asc ? AscJson(*wg.asc) : json(nullptr)},
          {"peers", peers}};
}

void ReadWireguard(const nlohmann::json& in, Wireguard& out) {
  Read(in, "public_key", out.public_key);
  Read(in, "listen_port", out.listen_port);
  if (auto it = in.find("asc"); it != in.end() && !it->is_null()) {
    // Starts from a default Asc, so keys that the JSON lacks get that default; values held in
    // out.asc before are not merged in.
    Asc asc;
    ReadAsc(*it, asc);
    out.asc = asc;
  }
  if (auto it = in.find("peers"); it != in.end()) {
    for (const auto& item : it->get<std::vector<nlohmann::json>>()) {
      WireguardPeer peer;
      ReadPeer(item, peer);
      out.peers.push_back(peer);
    }
  }
}

// The object test comes first because find() on any other JSON value finds nothing, and a bare 5
// would pass as a record full of defaults. The read function fills its target directly, so after
// an error the target may be partly changed.
template <typename F>
std::string Guarded(const nlohmann::json& in, F&& read) {
  if (!in.is_object()) return "expected a JSON object";
  try {
    read();
  } catch (const nlohmann::json::exception& e) {
    return e.what();
  }
  return {};
}

}  // namespace

json ToJson(const Interface& v) {
  return {{"id", v.id},
          {"name", v.name},
          {"type", v.type},
          {"description", v.description},
          {"address", v.address},
          {"mask", v.mask},
          {"mtu", v.mtu},
          {"up", v.up},
          {"connected", v.connected},
          {"global", v.global},
          {"global_order", v.global_order},
          {"defaultgw", v.defaultgw},
          {"gateway", v.gateway},
          {"security_level", v.security_level},
          {"wireguard", v.wireguard ? WireguardJson(*v.wireguard) : json(nullptr)}};
}

json ToJson(const UserRoute& v) {
  return {{"network", v.network},     {"mask", v.mask},      {"host", v.host},
          {"interface", v.interface}, {"auto", v.auto_flag}, {"comment", v.comment}};
}

json ToJson(const RecordedRequest& v) {
  json headers = json::array();
  // Two plain strings in braces become an array, so each header is a ["name", "value"] pair;
  // unlike keys of an object, this keeps repeated names.
  for (const auto& [key, value] : v.headers) headers.push_back({key, value});
  return {{"method", v.method},          {"path", v.path}, {"target", v.target},
          {"headers", headers},          {"body", v.body}, {"remote_addr", v.remote_addr},
          {"remote_port", v.remote_port}};
}

std::string FromJson(const nlohmann::json& in, Interface& out) {
  std::string error = Guarded(in, [&] {
    Read(in, "id", out.id);
    Read(in, "name", out.name);
    Read(in, "type", out.type);
    Read(in, "description", out.description);
    Read(in, "address", out.address);
    Read(in, "mask", out.mask);
    Read(in, "mtu", out.mtu);
    Read(in, "up", out.up);
    Read(in, "connected", out.connected);
    Read(in, "global", out.global);
    Read(in, "global_order", out.global_order);
    Read(in, "defaultgw", out.defaultgw);
    Read(in, "gateway", out.gateway);
    Read(in, "security_level", out.security_level);
    if (auto it = in.find("wireguard"); it != in.end() && !it->is_null()) {
      Wireguard wg;
      ReadWireguard(*it, wg);
      out.wireguard = wg;
    }
  });
  // Checked only when reading went well, so an earlier error text is kept. The test is on out, so
  // an id it held beforehand also counts.
  if (error.empty() && out.id.empty()) error = "an interface needs an \"id\"";
  return error;
}

// No key is required: an empty object is accepted and leaves the route as it was passed in.
std::string FromJson(const nlohmann::json& in, UserRoute& out) {
  return Guarded(in, [&] {
    Read(in, "network", out.network);
    Read(in, "mask", out.mask);
    Read(in, "host", out.host);
    Read(in, "interface", out.interface);
    Read(in, "auto", out.auto_flag);
    Read(in, "comment", out.comment);
  });
}

std::string FromJson(const nlohmann::json& in, Fault& out) {
  return Guarded(in, [&] {
    Read(in, "method", out.method);
    Read(in, "path_prefix", out.path_prefix);
    Read(in, "count", out.count);
    // Read as a plain count, with the present delay as the default, then held at zero or more: -5
    // becomes 0.
    int64_t delay_ms = out.delay.count();
    Read(in, "delay_ms", delay_ms);
    out.delay = std::chrono::milliseconds(std::max<int64_t>(0, delay_ms));
    Read(in, "close_connection", out.close_connection);
    if (auto it = in.find("status"); it != in.end() && !it->is_null()) out.status = it->get<int>();
    if (auto it = in.find("body"); it != in.end() && !it->is_null()) out.body = it->get<std::string>();
    Read(in, "content_type", out.content_type);
    Read(in, "malformed_json", out.malformed_json);
    Read(in, "pass_through", out.pass_through);
  });
}

}  // namespace router_sim
