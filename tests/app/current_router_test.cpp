#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

// App keeps a session per router: the same address, login and password keep it with what it learnt;
// other credentials replace it, and nothing of one router's session reaches another router.
class CurrentRouterTest : public AppTest {
 protected:
  static router_sim::Options SecondRouterOptions() {
    router_sim::Options options;
    options.login = mirelo::testing::kTestLogin;
    options.password = "second router";
    return options;
  }

  // Checks the AWG file against the router, which reads the interface list the session has stored.
  std::size_t ListFetchesOfAnAwgCheck(const RouterConfig& router) {
    sim_.ClearRequests();
    const mirelo::Error error = Quietly([&] {
      return app_.ValidateAWGConfig(router, {"office", DataFile("awg/awg.conf")});
    });
    EXPECT_FALSE(error) << error.Text();
    return RequestsTo("GET", "/rci/show/interface").size();
  }

  router_sim::RouterSim second_{SecondRouterOptions()};
};

TEST_F(CurrentRouterTest, SameCredentialsKeepTheSessionAndOthersReplaceIt) {
  SignIn();
  ASSERT_FALSE(Quietly([&] { return app_.ShowWgInterfaces(); }).error);
  EXPECT_EQ(ListFetchesOfAnAwgCheck(SimRouter()), 0U) << "the same router keeps its stored list";
  EXPECT_TRUE(RequestsTo("POST", "/auth").empty()) << "and its signed-in cookie";

  ASSERT_GT(second_.Start("127.0.0.1", 0), 0);
  const std::string firstCookie = RequestsTo("GET", "/rci/show/system/mode").back().Header("Cookie");
  const mirelo::Error switched = Quietly([&] {
    return app_.TestRouterConnection({second_.BaseUrl(), mirelo::testing::kTestLogin, "second router"});
  });
  ASSERT_FALSE(switched) << switched.Text();
  for (const auto& request : second_.Requests())
    EXPECT_NE(request.Header("Cookie"), firstCookie) << request.path;

  EXPECT_EQ(ListFetchesOfAnAwgCheck(SimRouter()), 0U) << "coming back finds the first router's session";

  EXPECT_TRUE(Quietly([&] { return app_.TestRouterConnection(SimRouter("wrong")); }));
  EXPECT_EQ(ListFetchesOfAnAwgCheck(SimRouter()), 1U) << "other credentials began a new session";
}

// The page switches routers while a route job runs on the first: the job runs on, the second router
// answers meanwhile, and the job stops on its own router's stop, not on the current one's.
TEST_F(CurrentRouterTest, AJobRunsOnWhileThePageWorksWithAnotherRouterAndStopsByItsAddress) {
  SignIn();
  std::string list;
  for (int i = 0; i < 2000; ++i)
    list += fmt::format("route ADD 10.7.{}.{} MASK 255.255.255.255 0.0.0.0\n", i / 256, i % 256);
  const std::string file = files_.WriteFile("list.bat", list);
  sim_.AddFault(
      {.method = "POST", .path_prefix = "/rci/", .count = -1, .delay = std::chrono::milliseconds(50)});
  auto adding =
      std::async(std::launch::async, [&] { return app_.AddRouteList("Wireguard0", {file}, false); });
  while (RequestsTo("POST", "/rci/").empty()) std::this_thread::yield();

  ASSERT_GT(second_.Start("127.0.0.1", 0), 0);
  const RouterConfig second{second_.BaseUrl(), mirelo::testing::kTestLogin, "second router"};
  ASSERT_FALSE(app_.TestRouterConnection(second));
  EXPECT_FALSE(app_.ShowWgInterfaces().error);
  EXPECT_FALSE(app_.StopRouteJob()) << "the second router runs no job";
  EXPECT_FALSE(app_.StopRouteJobOn("http://127.0.0.1:1")) << "a router never worked with";

  EXPECT_TRUE(app_.StopRouteJobOn(sim_.BaseUrl()));
  const mirelo::mirelorestapi::JobReport report = adding.get();
  EXPECT_TRUE(report.stopped);
  EXPECT_LT(report.added, 2000U);
  EXPECT_EQ(app_.RouterSettings().URL, second_.BaseUrl()) << "the page still works with the second router";
}

// App keeps routers apart: a long operation on one router holds up neither a call to another router
// nor a change of credentials, and keeps its own session to the end.
class RoutersTest : public CurrentRouterTest {
 protected:
  void SetUp() override {
    ASSERT_GT(second_.Start("127.0.0.1", 0), 0);
    tunnel_ = AddDeadTunnel(5);
    ASSERT_FALSE(Quietly([&] { return patientApp_.TestRouterConnection(SimRouter()); }));
    activating_ =
        std::async(std::launch::async, [&] { return patientApp_.ActivateAWGInterface("Wireguard5"); });
    AwaitCommand("interface Wireguard5 up");
  }
  // Ends the activation, also when a test failed before it did so.
  void TearDown() override { Connect(tunnel_); }
  // The second router on the same host as the first, behind another port.
  RouterConfig SecondRouter() const {
    return {second_.BaseUrl(), mirelo::testing::kTestLogin, "second router"};
  }

  App patientApp_{kPatientWait};
  router_sim::Interface tunnel_;
  std::future<mirelo::Error> activating_;
};

TEST_F(RoutersTest, AnotherRouterIsNotHeldUpByALongOperation) {
  const mirelo::Error connected = Quietly([&] { return patientApp_.TestRouterConnection(SecondRouter()); });
  ASSERT_FALSE(connected) << connected.Text();
  const auto listed = Quietly([&] { return patientApp_.ShowWgInterfaces(); });
  EXPECT_FALSE(listed.error) << listed.error.Text();
  EXPECT_FALSE(second_.Requests().empty());
  EXPECT_EQ(activating_.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "still activating";

  Connect(tunnel_);
  const mirelo::Error activation = activating_.get();
  EXPECT_FALSE(activation) << activation.Text();
}

TEST_F(RoutersTest, NewCredentialsWaitForTheRunningOperationWhichKeepsItsSession) {
  auto reconnecting =
      std::async(std::launch::async, [&] { return patientApp_.TestRouterConnection(SimRouter("wrong")); });
  // The new settings are the current ones at once; the sign-in with them waits for its turn.
  while (patientApp_.RouterSettings().Password != "wrong") std::this_thread::yield();
  const std::size_t signInsBefore = RequestsTo("POST", "/auth").size();
  const std::size_t pollsBefore = RequestsTo("GET", "/rci/show/interface/Wireguard5").size();
  while (RequestsTo("GET", "/rci/show/interface/Wireguard5").size() < pollsBefore + 5)
    std::this_thread::yield();
  EXPECT_EQ(RequestsTo("POST", "/auth").size(), signInsBefore);

  Connect(tunnel_);
  const mirelo::Error activation = activating_.get();
  EXPECT_FALSE(activation) << activation.Text();
  EXPECT_THAT(reconnecting.get().Text(), ::testing::StartsWith("ошибка авторизации: "));
}

}  // namespace
}  // namespace mireloui::testing
