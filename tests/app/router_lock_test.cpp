#include "mirelo/router/router_lock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

// Router operations run one at a time: a call that arrives while another runs waits for it, while the
// validations answer at once.
class RouterLockTest : public AppTest {
 protected:
  static constexpr const char* kPollPath = "/rci/show/interface/Wireguard5";
  std::size_t Polls() const { return RequestsTo("GET", kPollPath).size(); }
};

TEST_F(RouterLockTest, OverlappingRouterOperationsDoNotInterleave) {
  SignIn();
  router_sim::Interface tunnel = AddDeadTunnel(5);
  App patientApp(kPatientWait);
  ASSERT_FALSE(Quietly([&] { return patientApp.TestRouterConnection(SimRouter()); }));

  std::atomic<bool> activated = false;
  mirelo::Error activation;
  std::string console;
  std::thread activating([&] {
    console = CaptureStdout([&] { activation = patientApp.ActivateAWGInterface("Wireguard5"); });
    activated = true;
  });
  AwaitCommand("interface Wireguard5 up");

  // The activation holds the router: validations still answer at once.
  EXPECT_TRUE(patientApp.ValidateRouterConfig({}));
  EXPECT_EQ(patientApp.GetRouterWebURL("http://r", "p"), "http://r/p");
  EXPECT_FALSE(activated);

  std::atomic<bool> listingStarted = false;
  mirelo::Error listingError;
  std::thread listing([&] {
    listingStarted = true;
    listingError = patientApp.ShowWgInterfaces().error;
  });
  while (!listingStarted) std::this_thread::yield();
  // A few more polls give an unguarded list fetch every chance to slip in between them.
  const std::size_t pollsBefore = Polls();
  while (Polls() < pollsBefore + 5) std::this_thread::yield();
  // Let the tunnel connect: the activation ends, and only then may the list fetch reach the router.
  Connect(tunnel);
  activating.join();
  listing.join();

  EXPECT_FALSE(activation) << activation.Text();
  EXPECT_FALSE(listingError) << listingError.Text();
  const auto requests = sim_.Requests();
  const auto lastPoll = std::find_if(requests.rbegin(), requests.rend(),
                                     [](const auto& request) { return request.path == kPollPath; });
  const auto listFetch = std::find_if(requests.begin(), requests.end(), [](const auto& request) {
    return request.path == "/rci/show/interface";
  });
  ASSERT_NE(lastPoll, requests.rend());
  ASSERT_NE(listFetch, requests.end());
  EXPECT_GT(listFetch - requests.begin(), requests.rend() - lastPoll - 1);
}

// Another program (here: a lock taken as mirelo takes it) works with the router: App's calls wait for
// it, at most their lock wait and no longer than their stop allows, and send nothing meanwhile.
class OtherProgramTest : public AppTest {
 protected:
  mirelo::router::RouterLock HoldRouter(const std::string& url) {
    mirelo::Result<mirelo::router::RouterLock> held =
        mirelo::router::RouterLock::Acquire(otherProgram_, {.URL = url}, std::chrono::milliseconds(0), {});
    EXPECT_FALSE(held.error) << held.error.Text();
    return std::move(held.value);
  }

  // The other program's own data folder object, on the same folder in HOME.
  mirelo::datafolder::DataFolder otherProgram_;
};

TEST_F(OtherProgramTest, ACallGivesUpAfterItsLockWaitNamingTheRouter) {
  SignIn();
  App impatientApp(kShortWait, std::chrono::milliseconds(200));
  ASSERT_FALSE(Quietly([&] { return impatientApp.TestRouterConnection(SimRouter()); }));
  sim_.ClearRequests();
  const std::string router = "127.0.0.1:" + std::to_string(sim_.Port());
  const mirelo::router::RouterLock held = HoldRouter("HTTP://" + router + "/");

  const mirelo::Result<std::vector<WgInterface>> listed = impatientApp.ShowWgInterfaces();
  EXPECT_EQ(listed.error.Text().rfind(
                "роутер занят другой программой: another program is working with router " + router, 0),
            0U)
      << listed.error.Text();
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(OtherProgramTest, TheStopButtonEndsTheWaitOfARouteOperation) {
  SignIn();
  mirelo::router::RouterLock held = HoldRouter(sim_.BaseUrl());
  const std::string list = files_.WriteFile("list.bat", "route ADD 10.1.0.0 MASK 255.255.0.0 0.0.0.0\n");

  auto waiting =
      std::async(std::launch::async, [&] { return app_.AddRouteList("Wireguard0", {list}, false); });
  while (!app_.StopRouteJob()) std::this_thread::yield();
  const mirelo::mirelorestapi::JobReport stopped = waiting.get();
  EXPECT_THAT(stopped.error.Text(),
              ::testing::HasSubstr("the operation was stopped (another program held router 127.0.0.1:" +
                                   std::to_string(sim_.Port()) + ")"));
  EXPECT_TRUE(sim_.Requests().empty());

  held = {};  // the other program ends: the next call goes through
  const mirelo::mirelorestapi::JobReport added =
      Quietly([&] { return app_.AddRouteList("Wireguard0", {list}, false); });
  EXPECT_FALSE(added.error) << added.error.Text();
  EXPECT_EQ(added.added, 1U);
}

}  // namespace
}  // namespace mireloui::testing
