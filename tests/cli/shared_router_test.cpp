// The web mode and mirelo never work one router at the same time, and neither holds up another router.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/cli_fixture.h"
#include "tests/shell/devserver/devserver_process.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;

constexpr const char* kToken = "test-token";
constexpr const char* kPollPath = "/rci/show/interface/Wireguard5";

// The web mode (sharing the test's home, so its lock files too) with a page that calls it.
class WebModeBeside : public CliTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(web_.ReadBanner()) << web_.banner;
    page_.emplace("127.0.0.1", web_.port);
    // A router operation answers when it ends, however long it waits for its router.
    page_->set_read_timeout(std::chrono::hours(1));
  }

  nlohmann::json Call(const std::string& name, const nlohmann::json& args) {
    const httplib::Result reply =
        page_->Post("/bridge/call", {{"X-Bridge-Token", kToken}},
                    nlohmann::json{{"name", name}, {"args", args}}.dump(), "application/json");
    if (!reply) return {{"error", "no reply"}};
    return nlohmann::json::parse(reply->body);
  }

  // A tunnel that comes up only when the test says so: its activation holds the router till then.
  router_sim::Interface AddDeadTunnel() {
    router_sim::Interface tunnel = router_sim::RouterSim::SampleWireguard(5);
    tunnel.up = false;
    tunnel.connected = false;
    sim_.AddInterface(tunnel);
    sim_.SetConnectDelay(tunnel.id, std::nullopt);
    return tunnel;
  }

  mireloui::testing::DevServerProcess web_{{"--listen", "127.0.0.1:0", "--token", kToken}};
  std::optional<httplib::Client> page_;
};

TEST_F(WebModeBeside, MireloWaitsForAWebModeJobOnItsRouterButNotOnAnother) {
  router_sim::Interface tunnel = AddDeadTunnel();
  ASSERT_EQ(Call("App.TestRouterConnection",
                 {{{"url", sim_.BaseUrl()}, {"login", kTestLogin}, {"password", kTestPassword}}}),
            nlohmann::json({{"result", nullptr}}));
  auto activation =
      std::async(std::launch::async, [&] { return Call("App.ActivateAWGInterface", {"Wireguard5"}); });
  while (RequestsTo("GET", kPollPath).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  sim_.ClearRequests();

  // The web mode holds the router until the tunnel connects.
  MireloProcess adding({"routes", "add", "--interface", "Wireguard0",
                        files_.WriteFile("list.bat", "route ADD 172.20.0.0 MASK 255.255.0.0 0.0.0.0\n")},
                       RouterEnvironment());
  const MireloRun sameRouter = Run({"--lock-wait", "0", "check"},
                                   {"MIRELO_ROUTER=HTTP://127.0.0.1:" + std::to_string(sim_.Port()) + "/"});
  EXPECT_EQ(sameRouter.status, 1);
  EXPECT_THAT(sameRouter.err, HasSubstr("another program is working with router 127.0.0.1"));

  router_sim::RouterSim other(router_sim::Options{.login = kTestLogin, .password = kTestPassword});
  ASSERT_GT(other.Start("127.0.0.1", 0), 0);
  const MireloRun otherRouter =
      Run({"--lock-wait", "0", "check"}, {"MIRELO_ROUTER=http://localhost:" + std::to_string(other.Port())});
  EXPECT_EQ(otherRouter.status, 0) << otherRouter.err;
  EXPECT_EQ(activation.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "the web mode still waits";

  tunnel.up = true;
  tunnel.connected = true;
  sim_.AddInterface(tunnel);
  EXPECT_EQ(activation.get(), nlohmann::json({{"result", nullptr}}));
  const MireloRun added = adding.Wait();
  EXPECT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 1U);
  // Every request of mirelo came after the web mode's last one.
  const std::vector<router_sim::RecordedRequest> requests = sim_.Requests();
  EXPECT_TRUE(std::is_partitioned(
      requests.begin(), requests.end(),
      [](const router_sim::RecordedRequest& request) { return request.path == kPollPath; }));
  EXPECT_NE(requests.back().path, kPollPath);
}

}  // namespace
}  // namespace mirelo::testing
