/*
 * Gives the interface tests a router simulator with a finished sign-in, plus configuration files
 * taken from the test data or written to a temporary folder.
 */
#include "tests/mirelo/mirelorestapi/interface/interface_fixture.h"

#include "tests/support/data_file.h"

namespace mirelo::testing {

InterfaceFixture::InterfaceFixture() : InterfaceFixture(router_sim::Options()) {}

InterfaceFixture::InterfaceFixture(router_sim::Options options) : RouterFixture(std::move(options)) {
  SignIn();
}

std::string InterfaceFixture::DataFile(const std::string& name) {
  return testing::DataFile("awg/" + name);
}

std::string InterfaceFixture::WriteConf(const std::string& name, const std::string& content) const {
  return files_.WriteFile(name, content);
}

router_sim::Interface InterfaceFixture::AwgConfConnection(int number) {
  router_sim::Interface interface = router_sim::RouterSim::SampleWireguard(number);
  interface.address = kAwgAddress;
  // Only the first peer is rewritten, so the sample must come with a WireGuard part and at least
  // one peer.
  router_sim::WireguardPeer& peer = interface.wireguard->peers.front();
  peer.public_key = kAwgPeerKey;
  peer.endpoint = kAwgEndpoint;
  return interface;
}

}  // namespace mirelo::testing
