/*
 * Lists tunnels through App against the simulated router in three states: with tunnels, without
 * them and with a broken reply. Each test prepares the router through sim_, signs in and compares
 * the list or error that comes back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using ::testing::ElementsAre;

TEST_F(AppTest, ShowWgInterfacesListsTheRoutersTunnelsAndGateway) {
  SignIn();
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(10));
  // This one differs from a sample tunnel only in its lower-case type and is absent from the
  // expected rows, so the type is matched with regard to case.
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
  EXPECT_FALSE(listed.error) << listed.error.Text();
  EXPECT_TRUE(listed.value.empty());
}

TEST_F(AppTest, ShowWgInterfacesPassesTheLibraryErrorOn) {
  SignIn();
  sim_.AddFault(mirelo::testing::ReplyFault("GET", "/rci/show/interface", 200, "[1, 2"));
  // Asking the library directly yields the error text to expect, so no parser message is
  // hard-coded. The same fault is then added again for App's own call.
  const auto expected = Quietly([this] { return Interfaces().GetInterfacesViaRciShowInterfaces(false, {}); });
  ASSERT_TRUE(expected.error);
  sim_.AddFault(mirelo::testing::ReplyFault("GET", "/rci/show/interface", 200, "[1, 2"));

  const auto listed = Quietly([&] { return app_.ShowWgInterfaces(); });

  EXPECT_EQ(listed.error.Text(), expected.error.Text());
  EXPECT_TRUE(listed.value.empty());
}

}  // namespace
}  // namespace mireloui::testing
