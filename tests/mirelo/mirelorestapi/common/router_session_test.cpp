/*
 * Runs two router sessions in parallel threads over one shared data folder and checks that neither
 * picks up the other's cookie or interface list. Each session talks to its own simulator, which
 * records the requests it receives. Once both threads have joined, the test compares those records
 * with the stored cookies and looks into each session's cache.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "mirelo/mirelorestapi/common/keenetic_common.h"
#include "mirelo/mirelorestapi/interface/keenetic_interface.h"
#include "tests/support/router_fixture.h"

namespace mirelo::testing {
namespace {

// One simulated router and a session for it, with its progress going nowhere.
struct RouterAndSession {
  RouterAndSession(const std::string& password, int tunnel, std::shared_ptr<datafolder::DataFolder> folder)
      : sim(Options(password)) {
    // Port 0 lets the system choose a free port, so two simulators can run side by side. The start
    // must come before the session is built, because BaseUrl() is read for its settings.
    if (sim.Start("127.0.0.1", 0) <= 0) throw std::runtime_error("the router simulator did not start");
    sim.AddInterface(router_sim::RouterSim::SampleWireguard(tunnel));
    session = std::make_unique<mirelorestapi::RouterSession>(
        config::RouterSettings{.URL = sim.BaseUrl(), .Login = kTestLogin, .Password = password},
        std::move(folder));
  }

  // Signs in, then reads the interface list and the version many times.
  Error Work() {
    const operation::OperationContext ctx(quiet);
    const mirelorestapi::keeneticCommon common(*session, ctx);
    // Signing in comes first, so that the reads below carry the session's cookie.
    if (Error error = common.Auth()) return error;
    for (int round = 0; round < 20; ++round) {
      auto listed =
          mirelorestapi::keeneticInterface(*session, ctx).GetInterfacesViaRciShowInterfaces(false, {});
      if (listed.error) return listed.error;
      if (Error error = common.Version().error) return error;
    }
    return {};
  }

  // Static because the constructor calls it while sim is still being initialised.
  static router_sim::Options Options(const std::string& password) {
    router_sim::Options options;
    options.login = kTestLogin;
    options.password = password;
    return options;
  }

  // Declared before the session so that it is destroyed after it.
  router_sim::RouterSim sim;
  operation::NullProgress quiet;
  std::unique_ptr<mirelorestapi::RouterSession> session;
};

TEST(RouterSession, TwoRoutersAtOnceKeepTheirCookiesAndListsApart) {
  const TempDirectory home;
  const auto folder = std::make_shared<datafolder::DataFolder>(home.Path());
  RouterAndSession first("first password", 1, folder);
  RouterAndSession second("second password", 2, folder);

  // Each thread writes only its own error, and both are read after the joins, so no lock is
  // needed.
  Error firstError;
  Error secondError;
  std::thread one([&] { firstError = first.Work(); });
  std::thread two([&] { secondError = second.Work(); });
  one.join();
  two.join();
  ASSERT_FALSE(firstError) << firstError.Text();
  ASSERT_FALSE(secondError) << secondError.Text();

  const std::string firstCookie = first.session->Cookies().getAuthCookie().value;
  const std::string secondCookie = second.session->Cookies().getAuthCookie().value;
  ASSERT_FALSE(firstCookie.empty());
  // Equal cookies would make the header comparison below unable to tell the routers apart.
  ASSERT_NE(firstCookie, secondCookie);
  for (auto* router : {&first, &second}) {
    const std::string& own = router == &first ? firstCookie : secondCookie;
    const auto requests = router->sim.Requests();
    EXPECT_EQ(requests.size(), 44U);  // sign-in (2), mode, version, 20 × (list, version), no stray request
    for (const auto& request : requests) {
      // The GET that opens the sign-in is exempt, as the session may have no cookie yet.
      const bool firstSignInStep = request.path == "/auth" && request.method == "GET";
      if (!firstSignInStep) {
        EXPECT_EQ(request.Header("Cookie"), own) << request.path;
      }
    }
  }
  EXPECT_TRUE(first.session->Cache().Interfaces()->contains("Wireguard1"));
  EXPECT_FALSE(first.session->Cache().Interfaces()->contains("Wireguard2"));
  EXPECT_TRUE(second.session->Cache().Interfaces()->contains("Wireguard2"));
}

}  // namespace
}  // namespace mirelo::testing
