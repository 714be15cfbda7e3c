/*
 * Reads the state of interfaces from JSON through three member tables, each handed to ReadRecord
 * by its from_json. The calls nest: an interface reads its "wireguard" member, which reads the
 * "peer" array, which reads the address of each peer. Missing or null members leave their fields
 * as they were, so a fresh record without WireGuard data has an empty peer list.
 */
#include "mirelo/mirelorestapimodels/rci_show_interface.h"

#include "mirelo/mirelorestapimodels/json_reading.h"

namespace mirelo::mirelorestapimodels {
namespace {

constexpr std::tuple kPeerMembers{
    JsonMember{"remote-endpoint-address", &RciShowWireguardPeer::RemoteEndpointAddress},
};

// "peer" must be an array; a bare object in its place fails the decoding.
constexpr std::tuple kWireguardMembers{
    JsonMember{"peer", &RciShowWireguard::Peer},
};

constexpr std::tuple kInterfaceMembers{
    JsonMember{"id", &RciShowInterface::Id},
    JsonMember{"type", &RciShowInterface::Type},
    JsonMember{"description", &RciShowInterface::Description},
    JsonMember{"address", &RciShowInterface::Address},
    JsonMember{"connected", &RciShowInterface::Connected},
    JsonMember{"link", &RciShowInterface::Link},
    JsonMember{"state", &RciShowInterface::State},
    JsonMember{"defaultgw", &RciShowInterface::DefaultGw},
    JsonMember{"wireguard", &RciShowInterface::Wireguard},
};

}  // namespace

void from_json(const nlohmann::json& json, RciShowWireguardPeer& peer) {
  ReadRecord(json, peer, kPeerMembers);
}

void from_json(const nlohmann::json& json, RciShowWireguard& wireguard) {
  ReadRecord(json, wireguard, kWireguardMembers);
}

void from_json(const nlohmann::json& json, RciShowInterface& interface) {
  ReadRecord(json, interface, kInterfaceMembers);
}

}  // namespace mirelo::mirelorestapimodels
