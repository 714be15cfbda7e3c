/*
 * Sets up the simulated router that the route tests share: two tunnels are added before the
 * sign-in. The helpers then write list files, plant routes in the simulator and count its recorded
 * requests by method and path.
 */
#include "tests/mirelo/mirelorestapi/ip/ip_fixture.h"

#include <regex>

namespace mirelo::testing {

void IpFixture::SetUp() {
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(1));
  SignIn();
}

std::string IpFixture::Console(const std::function<void()>& run) {
  // The duration differs from run to run, so it is cut out up to the line end to let tests compare
  // whole texts.
  static const std::regex duration(R"(after \S+\n)");
  return std::regex_replace(CaptureStdout(run), duration, "after T\n");
}

std::string IpFixture::RouteFile(const std::string& content) const {
  // The counter is shared by all fixtures of the process, so two lists in one test never get the
  // same file name.
  static int files = 0;
  return files_.WriteFile("routes" + std::to_string(++files) + ".bat", content);
}

std::size_t IpFixture::TableFetches() const {
  return RequestsTo("GET", "/rci/show/ip/route").size();
}

std::size_t IpFixture::Batches() const {
  return RequestsTo("POST", "/rci/").size();
}

void IpFixture::AddNetworkRoute(const std::string& network, const std::string& mask,
                                const std::string& interfaceId) {
  router_sim::UserRoute route;
  route.network = network;
  route.mask = mask;
  route.interface = interfaceId;
  // The route goes straight into the simulator and leaves no request behind that a test would
  // count.
  sim_.AddUserRoute(route);
}

}  // namespace mirelo::testing
