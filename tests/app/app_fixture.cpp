#include "tests/app/app_fixture.h"

#include <any>

#include "mirelo/mirelocache/cache.h"
#include "mirelo/mirelocache/interfaces_cache.h"

namespace mireloui::testing {

AppTest::AppTest() {
  mirelo::mirelocache::Instance().Set(mirelo::mirelocache::kRciShowInterfacesKey, std::any{});
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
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


}  // namespace mireloui::testing
