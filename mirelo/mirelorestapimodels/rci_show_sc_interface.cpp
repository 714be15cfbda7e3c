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
  // is_number_integer is also true for unsigned numbers, and only those can pass the signed
  // maximum. 9223372036854775807 fits; 9223372036854775808 is held as unsigned and fails the
  // comparison.
  const bool fits =
      member->is_number_integer() &&
      (!member->is_number_unsigned() ||
       member->get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (!fits) {
    // Being the library's own type_error, this is caught by DecodeJson like any other reading
    // failure.
    throw nlohmann::json::type_error::create(
        302, std::string("type must be a signed 64-bit integer, but is ") + member->dump(), &*member);
  }
  field = member->get<std::int64_t>();
}

// An AWG value is a JSON string or a whole JSON number, read as its decimal text; any other type
// fails like a wrong type elsewhere.
void ReadTextOrNumberMember(const nlohmann::json& object, const char* key, std::string& field) {
  const auto member = object.find(key);
  if (member == object.end() || member->is_null()) return;
  if (member->is_number_integer()) {
    field = member->dump();
    return;
  }
  member->get_to(field);
}

// Address, IP and Endpoint are each a record with one "address" member.
template <typename Record>
constexpr std::tuple kAddressMembers{JsonMember{"address", &Record::Address}};

constexpr std::tuple kAscMembers{
    JsonMember{"jc", &Asc::Jc, &ReadTextOrNumberMember},
    JsonMember{"jmin", &Asc::Jmin, &ReadTextOrNumberMember},
    JsonMember{"jmax", &Asc::Jmax, &ReadTextOrNumberMember},
    JsonMember{"s1", &Asc::S1, &ReadTextOrNumberMember},
    JsonMember{"s2", &Asc::S2, &ReadTextOrNumberMember},
    JsonMember{"h1", &Asc::H1, &ReadTextOrNumberMember},
    JsonMember{"h2", &Asc::H2, &ReadTextOrNumberMember},
    JsonMember{"h3", &Asc::H3, &ReadTextOrNumberMember},
    JsonMember{"h4", &Asc::H4, &ReadTextOrNumberMember},
    JsonMember{"s3", &Asc::S3, &ReadTextOrNumberMember},
    JsonMember{"s4", &Asc::S4, &ReadTextOrNumberMember},
    JsonMember{"i1", &Asc::I1, &ReadTextOrNumberMember},
    JsonMember{"i2", &Asc::I2, &ReadTextOrNumberMember},
    JsonMember{"i3", &Asc::I3, &ReadTextOrNumberMember},
    JsonMember{"i4", &Asc::I4, &ReadTextOrNumberMember},
    JsonMember{"i5", &Asc::I5, &ReadTextOrNumberMember},
};

// Naming the reader replaces the default ReadMember, which would store 25.9 as 25.
constexpr std::tuple kKeepaliveMembers{
    JsonMember{"interval", &KeepaliveInterval::Interval, &ReadInt64Member}};

constexpr std::tuple kAllowIpsMembers{
    JsonMember{"address", &AllowIps::Address},
    JsonMember{"mask", &AllowIps::Mask},
};

// "endpoint" and "keepalive-interval" are nested objects and "allow-ips" is an array of objects,
// each read by the from_json of its own type.
constexpr std::tuple kScPeerMembers{
    JsonMember{"key", &Peer::Key},
    JsonMember{"comment", &Peer::Comment},
    JsonMember{"endpoint", &Peer::Endpoint},
    JsonMember{"keepalive-interval", &Peer::KeepaliveInterval},
    JsonMember{"preshared-key", &Peer::PresharedKey},
    JsonMember{"allow-ips", &Peer::AllowIps},
};

constexpr std::tuple kScWireguardMembers{
    JsonMember{"asc", &Wireguard::Asc},
    JsonMember{"peer", &Wireguard::Peer},
};

constexpr std::tuple kScInterfaceMembers{
    JsonMember{"description", &RciShowScInterface::Description},
    JsonMember{"ip", &RciShowScInterface::IP},
    JsonMember{"wireguard", &RciShowScInterface::Wireguard},
};

}  // namespace

std::string EndpointHost(const Endpoint& endpoint) {
  const std::string& text = endpoint.Address;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    return close == std::string::npos ? text : text.substr(1, close - 1);
  }
  const std::size_t colon = text.find(':');
  // More than one colon: an IPv6 address without brackets, and so without a port.
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return text;
  return text.substr(0, colon);
}

void from_json(const nlohmann::json& json, Address& address) {
  ReadRecord(json, address, kAddressMembers<Address>);
}

void from_json(const nlohmann::json& json, IP& ip) {
  ReadRecord(json, ip, kAddressMembers<IP>);
}

void from_json(const nlohmann::json& json, Asc& asc) {
  ReadRecord(json, asc, kAscMembers);
}

void from_json(const nlohmann::json& json, Endpoint& endpoint) {
  ReadRecord(json, endpoint, kAddressMembers<Endpoint>);
}

void from_json(const nlohmann::json& json, KeepaliveInterval& keepalive) {
  ReadRecord(json, keepalive, kKeepaliveMembers);
}

void from_json(const nlohmann::json& json, AllowIps& allowIps) {
  ReadRecord(json, allowIps, kAllowIpsMembers);
}

void from_json(const nlohmann::json& json, Peer& peer) {
  ReadRecord(json, peer, kScPeerMembers);
}

void from_json(const nlohmann::json& json, Wireguard& wireguard) {
  ReadRecord(json, wireguard, kScWireguardMembers);
}

void from_json(const nlohmann::json& json, RciShowScInterface& interface) {
  ReadRecord(json, interface, kScInterfaceMembers);
}

}  // namespace mirelo::mirelorestapimodels
