#include "mirelo/mirelorestapimodels/rci_show_sc_interface.h"

#include <limits>

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

// A signed 64-bit member takes only a whole JSON number in range: 25.0, 1e2 or a value past the
// range fail like any other wrong type instead of being cut down silently.
void ReadInt64Member(const nlohmann::json& object, const char* key, std::int64_t& field) {
  const auto member = object.find(key);
  if (member == object.end() || member->is_null()) return;
  const bool fits = member->is_number_integer() &&
                    (!member->is_number_unsigned() ||
                     member->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!fits) {
    throw nlohmann::json::type_error::create(
        302, std::string("type must be a signed 64-bit integer, but is ") + member->dump(), &*member);
  }
  field = member->get<std::int64_t>();
}

// Address, IP and Endpoint are each a record with one "address" member.
template <typename Record>
void ReadAddressRecord(const nlohmann::json& json, Record& record) {
  RequireObject(json);
  ReadMember(json, "address", record.Address);
}

}  // namespace

void from_json(const nlohmann::json& json, Address& address) { ReadAddressRecord(json, address); }

void from_json(const nlohmann::json& json, IP& ip) { ReadAddressRecord(json, ip); }

void from_json(const nlohmann::json& json, Asc& asc) {
  RequireObject(json);
  ReadMember(json, "jc", asc.Jc);
  ReadMember(json, "jmin", asc.Jmin);
  ReadMember(json, "jmax", asc.Jmax);
  ReadMember(json, "s1", asc.S1);
  ReadMember(json, "s2", asc.S2);
  ReadMember(json, "h1", asc.H1);
  ReadMember(json, "h2", asc.H2);
  ReadMember(json, "h3", asc.H3);
  ReadMember(json, "h4", asc.H4);
}

void from_json(const nlohmann::json& json, Endpoint& endpoint) { ReadAddressRecord(json, endpoint); }

void from_json(const nlohmann::json& json, KeepaliveInterval& keepalive) {
  RequireObject(json);
  ReadInt64Member(json, "interval", keepalive.Interval);
}

void from_json(const nlohmann::json& json, AllowIps& allowIps) {
  RequireObject(json);
  ReadMember(json, "address", allowIps.Address);
  ReadMember(json, "mask", allowIps.Mask);
}

void from_json(const nlohmann::json& json, Peer& peer) {
  RequireObject(json);
  ReadMember(json, "key", peer.Key);
  ReadMember(json, "comment", peer.Comment);
  ReadMember(json, "endpoint", peer.Endpoint);
  ReadMember(json, "keepalive-interval", peer.KeepaliveInterval);
  ReadMember(json, "preshared-key", peer.PresharedKey);
  ReadMember(json, "allow-ips", peer.AllowIps);
}

void from_json(const nlohmann::json& json, Wireguard& wireguard) {
  RequireObject(json);
  ReadMember(json, "asc", wireguard.Asc);
  ReadMember(json, "peer", wireguard.Peer);
}

void from_json(const nlohmann::json& json, RciShowScInterface& interface) {
  RequireObject(json);
  ReadMember(json, "description", interface.Description);
  ReadMember(json, "ip", interface.IP);
  ReadMember(json, "wireguard", interface.Wireguard);
}

}  // namespace mirelo::mirelorestapimodels
