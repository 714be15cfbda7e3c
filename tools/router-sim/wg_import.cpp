#include "tools/router-sim/wg_import.h"

#include <openssl/evp.h>

#include <map>
#include <memory>
#include <vector>

#include "tools/router-sim/digest.h"
#include "tools/router-sim/ipv4.h"
#include "tools/router-sim/status.h"
#include "tools/router-sim/text.h"

namespace router_sim {
namespace {

using json = nlohmann::ordered_json;
using Section = std::map<std::string, std::string>;  // lower-case key → value

struct ConfFile {
  std::vector<Section> interfaces;
  std::vector<Section> peers;
};

// Tolerant, like wg-quick: names without regard to case, "#" comments, lines without "=" passed over.
ConfFile ReadConf(const std::string& text) {
  ConfFile out;
  // Points into one of the two vectors. Each emplace_back that could move the elements also
  // reassigns it, so it never dangles.
  Section* current = nullptr;
  size_t start = 0;
  // A UTF-8 byte order mark would otherwise stick to the first line and hide its "[".
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) start = 3;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Trim(text.substr(start, end - start));
    // For a last line without a newline this lands past the size, which ends the loop.
    start = end + 1;
    // "#" cuts a line anywhere, whereas ";" marks a comment only at the start.
    if (size_t hash = line.find('#'); hash != std::string::npos) line = Trim(line.substr(0, hash));
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      // A header without "]" still counts: "[Peer" and "[Peer]" both give "peer".
      std::string name =
          Lower(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
      if (name == "interface") {
        current = &out.interfaces.emplace_back();
      } else if (name == "peer") {
        current = &out.peers.emplace_back();
      } else {
        // Lines under an unknown header are dropped until the next known one, rather than added to
        // the section before it.
        current = nullptr;
      }
      continue;
    }
    // Splitting at the first "=" keeps the base64 padding at the end of a key value.
    size_t eq = line.find('=');
    if (eq == std::string::npos || current == nullptr) continue;
    (*current)[Lower(Trim(line.substr(0, eq)))] = Trim(line.substr(eq + 1));
  }
  return out;
}

// An absent key and a blank value look the same to callers; code that must tell them apart uses
// find() itself.
std::string Get(const Section& section, const char* key) {
  auto it = section.find(key);
  return it == section.end() ? std::string() : it->second;
}

// Missing keys fail here too, since an empty text cannot yield 32 bytes.
std::optional<std::string> DecodeKey(const std::string& text) {
  auto raw = Base64Decode(text);
  if (!raw || raw->size() != 32) return std::nullopt;
  return raw;
}

// The interface's public key, as the router shows it: X25519 of the private key.
std::string PublicKeyOf(const std::string& raw_private) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr,
                                   reinterpret_cast<const unsigned char*>(raw_private.data()),
                                   raw_private.size()),
      EVP_PKEY_free);
  unsigned char raw_public[32];
  // In: the buffer's capacity; out: the number of bytes written.
  size_t size = sizeof(raw_public);
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw_public, &size) != 1) return {};
  return Base64Encode(std::string(reinterpret_cast<const char*>(raw_public), size));
}

std::string ParsePeer(const Section& section, WireguardPeer& peer) {
  peer.public_key = Get(section, "publickey");
  // Decoding only validates; the peer keeps the base64 text.
  if (!DecodeKey(peer.public_key)) return "invalid peer public key";
  peer.preshared_key = Get(section, "presharedkey");
  if (!peer.preshared_key.empty() && !DecodeKey(peer.preshared_key)) return "invalid preshared key";
  peer.endpoint = Get(section, "endpoint");
  // Absent, blank and "off" all leave the peer's default in place.
  if (std::string keepalive = Get(section, "persistentkeepalive"); !keepalive.empty() && keepalive != "off") {
    auto value = ParseNumber(keepalive, 0, 65535);
    if (!value) return "invalid persistent keepalive";
    peer.keepalive = *value;
  }
  for (const auto& item : SplitTrimmed(Get(section, "allowedips"), ',')) {
    auto cidr = ParseCidr(item);
    if (!cidr) continue;  // IPv6 ranges: this simulator keeps IPv4 only
    peer.allowed_ips.push_back({FormatIpv4(cidr->first), FormatIpv4(PrefixMask(cidr->second))});
  }
  return {};
}

// Older firmware knows neither the second generation's fields nor H ranges; it names the first it meets.
std::string SecondGenerationField(const Section& section) {
  // The order of kAscFields decides which error is reported. A second-generation key is refused
  // even when its value is blank, because presence alone is tested.
  for (const AscField& field : kAscFields) {
    auto it = section.find(field.key);
    if (it == section.end()) continue;
    if (field.second_generation) return "unknown field " + Upper(field.key);
    if (field.kind == AscKind::kNumberOrRange && it->second.find('-') != std::string::npos)
      return "invalid " + Upper(field.key) + " value";
  }
  return {};
}

// Absent or blank fields keep the value that asc already holds, so the caller must fill in
// defaults first.
void ReadAsc(const Section& section, bool second_generation, Asc& asc) {
  for (const AscField& field : kAscFields) {
    if (field.second_generation && !second_generation) continue;
    std::string value = Get(section, field.key);
    if (!value.empty()) asc.*field.member = value;
  }
}

std::string ParseInterface(const Section& section, bool second_generation, Interface& out) {
  auto private_key = DecodeKey(Get(section, "privatekey"));
  if (!private_key) return "missing or invalid private key";
  std::optional<std::pair<uint32_t, int>> address;
  std::string address_text;
  for (const auto& item : SplitTrimmed(Get(section, "address"), ',')) {
    std::string with_prefix = item.find('/') == std::string::npos ? item + "/32" : item;
    address = ParseCidr(with_prefix);
    if (address) {
      address_text = item.substr(0, item.find('/'));
      break;
    }
  }
  if (!address) return "no IPv4 address";
  out.address = address_text;
  out.mask = FormatIpv4(PrefixMask(address->second));
  out.mtu = 1420;
  if (std::string mtu = Get(section, "mtu"); !mtu.empty()) {
    auto value = ParseNumber(mtu, 0, 65535);
    // Accepted values run from 576 to 65535; without an MTU line the 1420 above stands.
    if (!value || *value < 576) return "invalid MTU";
    out.mtu = static_cast<int>(*value);
  }
  Wireguard wg;
  wg.public_key = PublicKeyOf(*private_key);
  if (std::string port = Get(section, "listenport"); !port.empty()) {
    auto value = ParseNumber(port, 0, 65535);
    if (!value) return "invalid listen port";
    wg.listen_port = static_cast<int>(*value);
  }
  // Must come before ReadAsc, which would silently skip the second-generation fields instead of
  // refusing them.
  if (!second_generation) {
    if (std::string refused = SecondGenerationField(section); !refused.empty()) return refused;
  }
  Asc asc = Asc::PlainWireguard();
  ReadAsc(section, second_generation, asc);
  wg.asc = asc;
  out.wireguard = wg;
  return {};
}

// Takes the lowest number free in both configurations: with Wireguard0 running and Wireguard1 only
// saved, the result is Wireguard2. Gaps are reused.
std::string NextWireguardId(const StateData& state) {
  for (int n = 0;; ++n) {
    std::string id = "Wireguard" + std::to_string(n);
    if (state.FindRunning(id) == nullptr && state.FindSaved(id) == nullptr) return id;
  }
}

std::string DescriptionFrom(const nlohmann::json& body) {
  auto text = [&](const char* key) {
    auto it = body.find(key);
    // A value that is not a string counts as absent.
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  std::string name = text("name");
  if (!name.empty()) return name;
  std::string filename = text("filename");
  // "office.CONF" becomes "office"; a bare ".conf" is kept, as stripping it would leave nothing.
  if (filename.size() > 5 && Lower(filename.substr(filename.size() - 5)) == ".conf")
    filename.resize(filename.size() - 5);
  return filename;
}

// Every import reply has this shape; `created` is empty when nothing was created.
json ImportReply(const std::string& created, const json& status_entry) {
  return {{"intersects", ""}, {"created", created}, {"status", json::array({status_entry})}};
}

// `reason` is set inside a sentence, so pass it without a final period.
json Failure(const std::string& reason) {
  return ImportReply("", status::Error("75507473", "Wireguard::Interface",
                                       "unable to import configuration: " + reason + "."));
}

}  // namespace

// Only the first [Interface] section is used. A file without peers is accepted, but one bad peer
// rejects the whole file.
ParsedConf ParseWireguardConf(const std::string& text, bool second_generation) {
  ConfFile conf = ReadConf(text);
  if (conf.interfaces.empty()) return {std::nullopt, "no [Interface] section"};
  Interface out;
  out.type = "Wireguard";
  if (std::string error = ParseInterface(conf.interfaces.front(), second_generation, out); !error.empty())
    return {std::nullopt, error};
  for (const auto& section : conf.peers) {
    WireguardPeer peer;
    if (std::string error = ParsePeer(section, peer); !error.empty()) return {std::nullopt, error};
    // Dereferencing is valid here because ParseInterface sets out.wireguard whenever it succeeds.
    out.wireguard->peers.push_back(peer);
  }
  return {out, {}};
}

json ImportWireguard(StateData& state, const nlohmann::json& body) {
  auto import = body.is_object() ? body.find("import") : body.end();
  if (!body.is_object() || import == body.end() || !import->is_string()) {
    return ImportReply("", status::ArgumentParseError());
  }
  auto text = Base64Decode(import->get<std::string>());
  if (!text) return Failure("not base64");
  ParsedConf parsed = ParseWireguardConf(*text, state.TakesSecondGenerationAsc());
  if (!parsed.interface) return Failure(parsed.error);
  Interface config = *parsed.interface;
  // Chosen against the current state, so nothing may add an interface between this and Put.
  config.id = NextWireguardId(state);
  config.description = DescriptionFrom(body);
  config.up = false;
  config.connected = false;
  config.global = false;
  state.Put(config);
  return ImportReply(config.id, status::Message("75507472", "Wireguard::Interface",
                                                "\"" + config.id + "\": imported settings."));
}

}  // namespace router_sim
