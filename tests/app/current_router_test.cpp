#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

// App keeps one router session: the same address, login and password keep it with what it learnt;
// other ones replace it, and nothing of the old session reaches the new router.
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

  EXPECT_EQ(ListFetchesOfAnAwgCheck(SimRouter()), 1U)
      << "coming back is a new session: the list is read again";
}

}  // namespace
}  // namespace mireloui::testing
