#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

// Router operations run one at a time: a call that arrives while another runs waits for it, while the
// validations answer at once.
class RouterLockTest : public AppTest {
 protected:
  static constexpr const char* kPollPath = "/rci/show/interface/Wireguard5";

  // Polls the simulator until it has received the command.
  void AwaitCommand(const std::string& command) const {
    const auto received = [&] {
      const std::vector<std::string> commands = sim_.Commands();
      return std::find(commands.begin(), commands.end(), command) != commands.end();
    };
    while (!received()) std::this_thread::yield();
  }
  std::size_t Polls() const { return RequestsTo("GET", kPollPath).size(); }
};

TEST_F(RouterLockTest, OverlappingRouterOperationsDoNotInterleave) {
  SignIn();
  router_sim::Interface tunnel = AddDeadTunnel(5);
  App patientApp(
      mirelo::mirelorestapi::InterfaceWait{std::chrono::minutes(5), std::chrono::milliseconds(10)});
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
  tunnel.up = true;
  tunnel.connected = true;
  sim_.AddInterface(tunnel);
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

}  // namespace
}  // namespace mireloui::testing
