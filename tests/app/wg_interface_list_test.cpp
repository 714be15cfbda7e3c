/*
 * Checks which of a router's interfaces the WireGuard list offers, in what order and under which
 * label. The first tests call SelectWgInterfaces on hand-made data, where letter case, sorting and
 * equal ids can be set up exactly. The AppTest cases go through app_.ShowWgInterfaces against the
 * simulator and cover a normal reply, an empty result and a failed one.
 */
#include "app/wg_interface_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using mirelo::mirelorestapimodels::RciShowInterface;
using ::testing::ElementsAre;

RciShowInterface Interface(const std::string& id, const std::string& type, bool defaultGw = false) {
  RciShowInterface interface;
  interface.Id = id;
  interface.Type = type;
  interface.Description = "about " + id;
  interface.DefaultGw = defaultGw;
  return interface;
}

TEST(SelectWgInterfaces, KeepsTunnelsAndTheGatewaySortedBytewise) {
  // Type is matched by case, so the "wireguard" entry drops out with the bridge, while PPPoE0
  // stays because it is the default gateway. Wireguard1 is both tunnel and gateway and appears
  // once, under the gateway's label. Bytewise, Wireguard10 comes before Wireguard2 because '1' is
  // below '2'.
  const mirelo::mirelorestapimodels::RciShowInterfaces interfaces = {
      {"Wireguard2", Interface("Wireguard2", "Wireguard")},
      {"Wireguard10", Interface("Wireguard10", "Wireguard")},
      {"lower", Interface("Wireguard3", "wireguard")},
      {"Bridge0", Interface("Bridge0", "Bridge")},
      {"PPPoE0", Interface("PPPoE0", "PPPoE", true)},
      {"Wireguard1", Interface("Wireguard1", "Wireguard", true)},
      {"Wg", Interface("Wg", "Wireguard")},
  };

  EXPECT_THAT(SelectWgInterfaces(interfaces),
              ElementsAre(WgInterface{"PPPoE0", "about PPPoE0", "Основной"},
                          WgInterface{"Wg", "about Wg", "Wireguard"},
                          WgInterface{"Wireguard1", "about Wireguard1", "Основной"},
                          WgInterface{"Wireguard10", "about Wireguard10", "Wireguard"},
                          WgInterface{"Wireguard2", "about Wireguard2", "Wireguard"}));
}

TEST(SelectWgInterfaces, KeepsTheOrderOfEqualIds) {
  // Both entries carry one Id under different keys: neither may replace the other, and the one
  // under "a" must stay first.
  const mirelo::mirelorestapimodels::RciShowInterfaces interfaces = {
      {"a", Interface("Wireguard0", "Wireguard", true)},
      {"b", Interface("Wireguard0", "Wireguard")},
  };
  const std::vector<WgInterface> selected = SelectWgInterfaces(interfaces);
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0].Type, "Основной");
  EXPECT_EQ(selected[1].Type, "Wireguard");
}

TEST_F(AppTest, ShowWgInterfacesListsTheRoutersTunnelsAndGateway) {
  SignIn();
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(10));
  router_sim::Interface lowerCase = router_sim::RouterSim::SampleWireguard(4);
  lowerCase.type = "wireguard";
  sim_.AddInterface(lowerCase);

  const auto listed = Quietly([&] { return app_.ShowWgInterfaces(); });

  ASSERT_FALSE(listed.error) << listed.error.Text();
  std::vector<std::string> rows;
  for (const WgInterface& row : listed.value) rows.push_back(row.Id + " " + row.Type);
  EXPECT_THAT(rows,
              ElementsAre("GigabitEthernet1 Основной", "Wireguard0 Wireguard", "Wireguard10 Wireguard"));
}

TEST_F(AppTest, ShowWgInterfacesOnARouterWithoutTunnelsGivesAnEmptyList) {
  sim_.Reset(false);
  SignIn();
  const auto listed = Quietly([&] { return app_.ShowWgInterfaces(); });
  // Having nothing to list counts as success, not as an error.
  EXPECT_FALSE(listed.error) << listed.error.Text();
  EXPECT_TRUE(listed.value.empty());
}

TEST_F(AppTest, ShowWgInterfacesPassesTheLibraryErrorOn) {
  SignIn();
  // The reply has status 200 but its JSON array is cut short, so only the parsing fails. The
  // library's own error is taken first, then the fault is set again for the app's call, and the
  // two texts must agree.
  sim_.AddFault(mirelo::testing::ReplyFault("GET", "/rci/show/interface", 200, "[1, 2"));
  const auto expected = Quietly([this] { return Interfaces().GetInterfacesViaRciShowInterfaces(false, {}); });
  ASSERT_TRUE(expected.error);
  sim_.AddFault(mirelo::testing::ReplyFault("GET", "/rci/show/interface", 200, "[1, 2"));

  const auto listed = Quietly([&] { return app_.ShowWgInterfaces(); });

  EXPECT_EQ(listed.error.Text(), expected.error.Text());
  EXPECT_TRUE(listed.value.empty());
}

}  // namespace
}  // namespace mireloui::testing
