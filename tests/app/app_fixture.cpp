/*
 * Builds the state App tests start from: a simulated router with tunnel 0, an optional signed-in
 * App, and tunnels whose link a test can hold back and later release.
 */
#include "tests/app/app_fixture.h"

#include <algorithm>
#include <thread>

namespace mireloui::testing {

AppTest::AppTest() {
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
}

void AppTest::SignIn() {
  RouterFixture::SignIn();
  const mirelo::Error error = Quietly([&] { return app_.TestRouterConnection(SimRouter()); });
  ASSERT_FALSE(error) << error.Text();
  // Drops the sign-in's own requests, so that tests looking for a request or expecting none see
  // just what they caused.
  sim_.ClearRequests();
}

RouterConfig AppTest::SimRouter(const std::string& password) const {
  return {sim_.BaseUrl(), mirelo::testing::kTestLogin, password};
}

router_sim::Interface AppTest::AddDeadTunnel(int number) {
  router_sim::Interface tunnel = router_sim::RouterSim::SampleWireguard(number);
  tunnel.up = false;
  tunnel.connected = false;
  sim_.AddInterface(tunnel);
  sim_.SetConnectDelay(tunnel.id, std::nullopt);
  return tunnel;
}

void AppTest::Connect(router_sim::Interface tunnel) {
  tunnel.up = true;
  tunnel.connected = true;
  sim_.AddInterface(tunnel);
}

// Searches the whole recorded list, so a command that arrived before the call also ends the wait.
void AppTest::AwaitCommand(const std::string& command) const {
  const auto received = [&] {
    const std::vector<std::string> commands = sim_.Commands();
    return std::find(commands.begin(), commands.end(), command) != commands.end();
  };
  while (!received()) std::this_thread::yield();
}

}  // namespace mireloui::testing
