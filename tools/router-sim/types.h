#pragma once
// Public records of the router simulator: what tests seed, read back and inject.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace router_sim {

// The AWG obfuscation values, kept as the texts they were given in. Every firmware has the first nine;
// s3, s4 and i1–i5 (and H1–H4 as ranges "a-b") came with 5.01.A.3.
struct Asc {
  std::string jc, jmin, jmax, s1, s2, h1, h2, h3, h4;
  std::string s3, s4, i1, i2, i3, i4, i5;
  // What a plain WireGuard interface holds: no junk packets, no padding, the standard message types.
  static Asc PlainWireguard() { return {"0", "0", "0", "0", "0", "1", "2", "3", "4", "0", "0"}; }
  bool operator==(const Asc&) const = default;
};

// What a member of Asc holds: a number, a number or a range "a-b", or a signature packet's tag text.
enum class AscKind { kNumber, kNumberOrRange, kTags };

struct AscField {
  const char* key;  // the member's name in the router's JSON; the .conf key without regard to case
  std::string Asc::*member;
  AscKind kind;
  bool second_generation;  // known only to firmware 5.01.A.3 and later
};

// The members of Asc, in the order the router lists them and the asc command takes them.
inline constexpr AscField kAscFields[] = {
    {"jc", &Asc::jc, AscKind::kNumber, false},        {"jmin", &Asc::jmin, AscKind::kNumber, false},
    {"jmax", &Asc::jmax, AscKind::kNumber, false},    {"s1", &Asc::s1, AscKind::kNumber, false},
    {"s2", &Asc::s2, AscKind::kNumber, false},        {"h1", &Asc::h1, AscKind::kNumberOrRange, false},
    {"h2", &Asc::h2, AscKind::kNumberOrRange, false}, {"h3", &Asc::h3, AscKind::kNumberOrRange, false},
    {"h4", &Asc::h4, AscKind::kNumberOrRange, false}, {"s3", &Asc::s3, AscKind::kNumber, true},
    {"s4", &Asc::s4, AscKind::kNumber, true},         {"i1", &Asc::i1, AscKind::kTags, true},
    {"i2", &Asc::i2, AscKind::kTags, true},           {"i3", &Asc::i3, AscKind::kTags, true},
    {"i4", &Asc::i4, AscKind::kTags, true},           {"i5", &Asc::i5, AscKind::kTags, true}};

struct AllowedIp {
  std::string address;
  std::string mask;
  bool operator==(const AllowedIp&) const = default;
};

struct WireguardPeer {
  std::string public_key;
  std::string comment;
  std::string preshared_key;
  std::string endpoint;   // "host:port", as configured
  int64_t keepalive = 0;  // seconds; 0 = none
  std::vector<AllowedIp> allowed_ips;
  bool operator==(const WireguardPeer&) const = default;
};

struct Wireguard {
  std::string public_key;  // the interface's own public key (shown, never checked)
  int listen_port = 0;
  std::optional<Asc> asc;
  std::vector<WireguardPeer> peers;
  bool operator==(const Wireguard&) const = default;
};

// One interface. The same record describes the running configuration (with `connected` filled from the
// simulated link) and the saved one (where `connected` means nothing).
struct Interface {
  std::string id;    // what commands take, e.g. "Wireguard0" or "GigabitEthernet0/0"
  std::string name;  // member name in /rci/show/interface; empty = id (switch ports use "0", "1", …)
  std::string type;  // "Wireguard", "GigabitEthernet", "Bridge", "Port", "PPPoE", …
  std::string description;
  std::string address;  // own IPv4 address, empty for none
  std::string mask;     // dotted mask of that address
  int mtu = 1500;
  bool up = true;         // administratively up ("up" in the saved configuration, state "up")
  bool connected = true;  // link and peers established; only meaningful while up
  bool global = false;    // "ip global" set (may carry the default route)
  int global_order = 0;
  bool defaultgw = false;  // the router's default gateway goes through it
  std::string gateway;     // next hop of the default route when defaultgw
  std::string security_level = "public";
  std::optional<Wireguard> wireguard;

  std::string Key() const { return name.empty() ? id : name; }
  bool operator==(const Interface&) const = default;
};

// A user static route: a network route (network + mask) or a host route (host), never both.
struct UserRoute {
  std::string network;
  std::string mask;
  std::string host;
  std::string interface;
  bool auto_flag = true;
  std::string comment;
  bool operator==(const UserRoute&) const = default;
};

// One recorded HTTP request (control paths under /_sim/ are not recorded).
struct RecordedRequest {
  std::string method;
  std::string path;    // decoded path without the query
  std::string target;  // the request target as sent, query included
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  std::string remote_addr;
  int remote_port = 0;                                // with remote_addr: tells connections apart
  std::string Header(const std::string& name) const;  // first value, name compared without case
};

// A fault for the next `count` requests that match `method` and `path_prefix` (empty = any).
// Faults are consumed in the order they were added; the first matching one with count left applies.
struct Fault {
  std::string method;                  // "GET", "POST", … or empty
  std::string path_prefix;             // e.g. "/rci/", "/auth", or empty for every path
  int count = 1;                       // negative = for ever (until ClearFaults)
  std::chrono::milliseconds delay{0};  // wait before answering (or before closing)
  bool close_connection = false;       // drop the TCP connection without any reply
  std::optional<int> status;           // reply with this status (401 carries a fresh challenge)
  std::optional<std::string> body;     // reply with this body (status 200 unless `status`)
  std::string content_type = "application/json";
  bool malformed_json = false;  // answer normally, then cut the JSON body so it no longer parses
  bool pass_through = false;    // with status/body/close: the router still performs the request first
  int after = 0;                // matching requests let through untouched before the fault starts
  bool never_answer = false;    // hold the request, unanswered, until the simulator stops
  std::chrono::milliseconds trickle{0};  // headers at once, then the body one byte per this interval
  bool short_body = false;               // the whole length announced, half the body sent, then closed
  bool reset = false;                    // with short_body: the connection is reset (RST), not closed
  size_t oversized_body = 0;             // a 200 reply whose JSON body is this many bytes
  size_t gzip_bomb = 0;                  // a 200 gzip reply that decodes to this many zero bytes
  std::string location;                  // with a 3xx status: where the redirect points
  int refuse_command = 0;                // with a batch: the router refuses its k-th command (1 = first)
  bool restart = false;  // the router restarts instead of answering: sessions and unsaved changes are lost
};

struct Options {
  std::string login = "admin";
  std::string password;                  // no default: whoever starts the simulator chooses it
  std::string realm = "Keenetic Ultra";  // X-NDM-Realm; enters the MD5 digest
  std::chrono::milliseconds session_idle = std::chrono::seconds(300);
  bool default_interfaces = true;   // an ISP port, the home bridge and a switch port, as a fresh router has
  size_t body_limit = 1024 * 1024;  // larger request bodies get 413
  int threads = 32;                 // each keep-alive connection holds one while it lives
  std::chrono::seconds keep_alive_timeout{30};
  // The firmware /rci/show/version reports; from 5.01.A.3 on it takes the second generation of AWG values.
  std::string release = "4.01.C.7.0-0";
  bool asc_numbers = false;  // the saved configuration shows the numeric asc values as JSON numbers
};

}  // namespace router_sim
