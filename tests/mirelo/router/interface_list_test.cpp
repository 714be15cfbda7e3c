#include "mirelo/router/interface_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using mirelo::mirelorestapimodels::RciShowInterface;
using mirelo::router::InterfaceSelection;
using mirelo::router::ListedInterface;
using mirelo::router::SelectInterfaces;
using ::testing::ElementsAre;

RciShowInterface Interface(const std::string& id, const std::string& type, bool defaultGw = false) {
  RciShowInterface interface;
  interface.Id = id;
  interface.Type = type;
  interface.Description = "about " + id;
  interface.DefaultGw = defaultGw;
  return interface;
}

const mirelo::mirelorestapimodels::RciShowInterfaces kInterfaces = {
    {"Wireguard2", Interface("Wireguard2", "Wireguard")},
    {"Wireguard10", Interface("Wireguard10", "Wireguard")},
    {"lower", Interface("Wireguard3", "wireguard")},
    {"Bridge0", Interface("Bridge0", "Bridge")},
    {"PPPoE0", Interface("PPPoE0", "PPPoE", true)},
    {"Wireguard1", Interface("Wireguard1", "Wireguard", true)},
    {"Wg", Interface("Wg", "Wireguard")},
};

TEST(SelectInterfaces, KeepsTunnelsAndTheGatewaySortedBytewise) {
  EXPECT_THAT(SelectInterfaces(kInterfaces, InterfaceSelection::WireGuardAndMain),
              ElementsAre(ListedInterface{"PPPoE0", "about PPPoE0", "Основной"},
                          ListedInterface{"Wg", "about Wg", "Wireguard"},
                          ListedInterface{"Wireguard1", "about Wireguard1", "Основной"},
                          ListedInterface{"Wireguard10", "about Wireguard10", "Wireguard"},
                          ListedInterface{"Wireguard2", "about Wireguard2", "Wireguard"}));
}

TEST(SelectInterfaces, AllKeepsEveryInterfaceWithItsOwnType) {
  const std::vector<ListedInterface> all = SelectInterfaces(kInterfaces, InterfaceSelection::All);
  ASSERT_EQ(all.size(), kInterfaces.size());
  EXPECT_EQ(all.front(), (ListedInterface{"Bridge0", "about Bridge0", "Bridge"}));
  EXPECT_EQ(all[1], (ListedInterface{"PPPoE0", "about PPPoE0", "PPPoE"}));
  EXPECT_EQ(all[3], (ListedInterface{"Wireguard1", "about Wireguard1", "Wireguard"}));
}

TEST(SelectInterfaces, KeepsTheOrderOfEqualIds) {
  const mirelo::mirelorestapimodels::RciShowInterfaces interfaces = {
      {"a", Interface("Wireguard0", "Wireguard", true)},
      {"b", Interface("Wireguard0", "Wireguard")},
  };
  const std::vector<ListedInterface> selected =
      SelectInterfaces(interfaces, InterfaceSelection::WireGuardAndMain);
  ASSERT_EQ(selected.size(), 2U);
  EXPECT_EQ(selected[0].Type, "Основной");
  EXPECT_EQ(selected[1].Type, "Wireguard");
}

}  // namespace
