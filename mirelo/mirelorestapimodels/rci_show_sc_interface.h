#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

namespace mirelo::mirelorestapimodels {

// The saved configuration of an interface, as "/rci/show/sc/interface" reports it.

struct Address {
  std::string Address;
};

struct IP {
  mirelorestapimodels::Address Address;
};

// The AWG obfuscation parameters, compared as texts. The router may report a value as a JSON
// number, which is read as its decimal text; H1-H4 may be ranges ("123456-234567").
struct Asc {
  std::string Jc;
  std::string Jmin;
  std::string Jmax;
  std::string S1;
  std::string S2;
  std::string H1;
  std::string H2;
  std::string H3;
  std::string H4;
  std::string S3;
  std::string S4;
  std::string I1;
  std::string I2;
  std::string I3;
  std::string I4;
  std::string I5;
};

// The peer's endpoint as configured: "host:port", the host an address or a name.
struct Endpoint {
  std::string Address;
};

struct KeepaliveInterval {
  std::int64_t Interval = 0;
};

struct AllowIps {
  std::string Address;
  std::string Mask;
};

struct Peer {
  // The peer's public key.
  std::string Key;
  std::string Comment;
  mirelorestapimodels::Endpoint Endpoint;
  mirelorestapimodels::KeepaliveInterval KeepaliveInterval;
  std::string PresharedKey;
  std::vector<mirelorestapimodels::AllowIps> AllowIps;
};

struct Wireguard {
  mirelorestapimodels::Asc Asc;
  std::vector<mirelorestapimodels::Peer> Peer;
};

struct RciShowScInterface {
  std::string Description;
  mirelorestapimodels::IP IP;
  mirelorestapimodels::Wireguard Wireguard;
};

// Interface name to saved configuration, as the router keys the reply.
using RciShowScInterfaces = std::map<std::string, RciShowScInterface>;

// The host of an endpoint: the text before its port ("203.0.113.7" of "203.0.113.7:51820"), an IPv6
// address without its brackets ("[2001:db8::1]:51820"), or the whole text when it has no port.
std::string EndpointHost(const Endpoint& endpoint);

void from_json(const nlohmann::json& json, Address& address);
void from_json(const nlohmann::json& json, IP& ip);
void from_json(const nlohmann::json& json, Asc& asc);
void from_json(const nlohmann::json& json, Endpoint& endpoint);
void from_json(const nlohmann::json& json, KeepaliveInterval& keepalive);
void from_json(const nlohmann::json& json, AllowIps& allowIps);
void from_json(const nlohmann::json& json, Peer& peer);
void from_json(const nlohmann::json& json, Wireguard& wireguard);
void from_json(const nlohmann::json& json, RciShowScInterface& interface);

}  // namespace mirelo::mirelorestapimodels
