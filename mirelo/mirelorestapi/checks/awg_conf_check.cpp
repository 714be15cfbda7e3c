/*
 * Refuses a configuration file whose connection the router already has. The router is asked twice,
 * first for its WireGuard interfaces and then for the configurations under their ids; the file is
 * read after that, so a router error is reported ahead of a file error. The file is reduced to one
 * ConnectionIdentity, which is compared with the peers of each configuration, and a match becomes
 * an error that names the interface.
 */
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <optional>

#include "mirelo/ini/file.h"
#include "mirelo/mirelolog/color.h"
#include "mirelo/mirelorestapi/checks/checks.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "mirelo/text/case_folding.h"

namespace mirelo::mirelorestapi {
namespace {

using mirelorestapimodels::Peer;
using mirelorestapimodels::RciShowScInterface;

// What tells a connection apart: the peer's public key and endpoint, and the interface's own address.
struct ConnectionIdentity {
  std::string publicKey;
  std::string endpoint;
  // Held without the prefix length, since it is compared with the router's address text alone.
  std::string address;
};

// Reads the "Peer" section, then "Interface", then Address, Endpoint and PublicKey; the first thing
// missing is the error.
Result<ConnectionIdentity> ReadConnectionIdentity(const std::string& path) {
  Result<ini::File> file = ini::File::Load(path);
  if (file.error) return {{}, file.error};
  Result<ini::Section> peer = file.value.GetSection("Peer");
  if (peer.error) return {{}, peer.error};
  Result<ini::Section> interface = file.value.GetSection("Interface");
  if (interface.error) return {{}, interface.error};
  Result<std::string> address = interface.value.Key("Address");
  if (address.error) return {{}, address.error};
  Result<std::vector<std::string>> peerKeys =
      peer.value.Keys(std::array<std::string_view, 2>{"Endpoint", "PublicKey"});
  if (peerKeys.error) return {{}, peerKeys.error};

  const std::string addressWithoutPrefix = address.value.substr(0, address.value.find('/'));
  // The values come in the order asked for, Endpoint and then PublicKey, while the struct begins
  // with publicKey; hence index 1 before index 0.
  return {{peerKeys.value[1], peerKeys.value[0], addressWithoutPrefix}, {}};
}

// Key and endpoint must agree on the same peer, and the address on the interface that holds it.
// The same key with another endpoint is therefore a different connection.
bool IsSameConnection(const RciShowScInterface& configuration, const Peer& peer,
                      const ConnectionIdentity& wanted) {
  return text::EqualFold(peer.Key, wanted.publicKey) &&
         text::EqualFold(peer.Endpoint.Address, wanted.endpoint) &&
         text::EqualFold(configuration.IP.Address.Address, wanted.address);
}

std::vector<std::string> WireguardIds(const mirelorestapimodels::RciShowInterfaces& interfaces) {
  std::vector<std::string> ids;
  for (const auto& entry : interfaces) ids.push_back(entry.second.Id);
  return ids;
}

}  // namespace

Error checks::CheckAWGInterfaceExistsFromConfFile(const std::string& path) const {
  const keeneticInterface interfaces(common_.Session(), common_.Context());
  auto wireguards = interfaces.GetInterfacesViaRciShowInterfaces(true, {"Wireguard"});
  if (wireguards.error) return wireguards.error;
  // With no WireGuard interface the id list is empty, which asks for every configuration.
  auto configurations = interfaces.GetInterfacesViaRciShowScInterfaces(WireguardIds(wireguards.value));
  if (configurations.error) return configurations.error;
  Result<ConnectionIdentity> wanted = ReadConnectionIdentity(path);
  if (wanted.error) return wanted.error;

  std::optional<std::string> existing;
  for (const auto& entry : configurations.value) {
    const RciShowScInterface& configuration = entry.second;
    const auto& peers = configuration.Wireguard.Peer;
    // An interface without peers does not match, because any_of is false for an empty range.
    const bool matches = std::any_of(peers.begin(), peers.end(), [&](const Peer& peer) {
      return IsSameConnection(configuration, peer, wanted.value);
    });
    // The loop goes on after a match, so when several interfaces match, the error names the last
    // one in the order of iteration.
    if (matches) existing = entry.first;
  }
  if (!existing) return {};
  return Error::Format(
      "wireguard connection from the config file already exists with the following id: {}\n\nUse "
      "configure-awg "
      "command instead with --interface-id {} flag",
      mirelolog::Cyan(*existing), *existing);
}

}  // namespace mirelo::mirelorestapi
