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

std::string AppTest::DataFile(const std::string& relativePath) {
  return std::string(MIRELO_TEST_DATA_DIR) + "/" + relativePath;
}

}  // namespace mireloui::testing
