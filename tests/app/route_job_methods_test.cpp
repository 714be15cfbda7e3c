/*
 * Drives route jobs both through the bridge's method table, with JSON arguments and results, and
 * by direct calls on App. The fixture hands App an event recorder at startup and signs in, so a
 * test can check the reply, the requests that reached the router and the progress events side by
 * side. Route lists are generated files whose length decides the expected batches and counts.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/app_methods.h"
#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;

// A run context that keeps the progress events the page would receive.
class EventRecorder : public shell::RunContext {
 public:
  mirelo::Result<std::string> OpenFileDialog(const shell::FileDialogOptions&) override { return {}; }
  mirelo::Error BrowserOpenURL(const std::string&) override { return {}; }
  void Quit() override {}
  void PostEvent(const std::string& eventJson) override {
    const std::scoped_lock lock(mutex_);
    events_.push_back(nlohmann::json::parse(eventJson));
  }
  // Returns a copy made under the lock, so a test can walk the events while more are being posted.
  std::vector<nlohmann::json> Events() const {
    const std::scoped_lock lock(mutex_);
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<nlohmann::json> events_;
};

std::string HostRoutes(int count) {
  std::string text;
  for (int i = 0; i < count; ++i)
    text += fmt::format("route ADD 10.7.{}.{} MASK 255.255.255.255 0.0.0.0\n", i / 256, i % 256);
  return text;
}

class RouteJobMethods : public AppTest {
 protected:
  void SetUp() override {
    // App is given the address of the recorder, so startup comes first and the events of later
    // calls have somewhere to go.
    app_.startup(&events_);
    SignIn();
  }
  EventRecorder events_;
};

TEST_F(RouteJobMethods, PreviewThroughTheBridgeSendsNoCommand) {
  const std::string file = files_.WriteFile("list.bat", HostRoutes(120));
  const shell::MethodTable methods = BindApp(app_);
  const shell::CallOutcome outcome = Quietly([&] {
    return (*methods.Find("App.PreviewRoutes"))(nlohmann::json::array({"Wireguard0", {file}, false}));
  });
  ASSERT_FALSE(outcome.error) << *outcome.error;
  EXPECT_EQ(outcome.result["newRoutes"], 120);
  // 120 routes make batches of 50, 50 and 20.
  EXPECT_EQ(outcome.result["batches"], 3);
  EXPECT_EQ(outcome.result["sources"][0]["routeLines"], 120);
  EXPECT_THAT(RequestsTo("POST", "/rci/"), IsEmpty());
}

// The home network 192.168.1.0/24 is the router's own: a listed route inside it is left out unless the
// settings, a fourth argument a call may leave out, say otherwise.
TEST_F(RouteJobMethods, TheSettingsArgumentIsOptionalAndSendsGuardedRoutesOnRequest) {
  const std::string file =
      files_.WriteFile("list.bat", "route ADD 192.168.1.0 MASK 255.255.255.128 0.0.0.0\n" + HostRoutes(1));
  const shell::MethodTable methods = BindApp(app_);
  const auto call = [&](const std::string& method, nlohmann::json args) {
    return Quietly([&] { return (*methods.Find("App." + method))(args); });
  };

  const shell::CallOutcome preview = call("PreviewRoutes", {"Wireguard0", {file}, false});
  ASSERT_FALSE(preview.error) << *preview.error;
  EXPECT_EQ(preview.result["newRoutes"], 1);
  EXPECT_EQ(preview.result["guarded"],
            nlohmann::ordered_json::parse(
                R"([{"route":"192.168.1.0/25","covers":"192.168.1.0/24","kind":"routerNetwork"}])"));
  // A null fourth argument counts as no settings: the guarded route is still held back and just
  // the host route is added.
  const shell::CallOutcome added = call("AddRouteList", {"Wireguard0", {file}, false, nullptr});
  ASSERT_FALSE(added.error) << *added.error;
  EXPECT_EQ(added.result["added"], 1);
  EXPECT_EQ(added.result["guarded"].size(), 1u);

  // The host route is on the router since the call before, so the one route added now is the
  // guarded one. A null maxRoutes is accepted like an absent one.
  const shell::CallOutcome sync =
      call("SyncRoutes", {"Wireguard0", {file}, false, {{"includeGuarded", true}, {"maxRoutes", nullptr}}});
  ASSERT_FALSE(sync.error) << *sync.error;
  EXPECT_EQ(sync.result["added"], 1);
  EXPECT_THAT(sync.result["guarded"], IsEmpty());
  // Only the settings may be left out; a call with the interface alone is an error.
  EXPECT_TRUE(call("PreviewSyncRoutes", {"Wireguard0"}).error);

  // The settings of the sync do not carry over: without includeGuarded the list is back to the
  // host route, which fits a limit of 1.
  const shell::CallOutcome budget =
      call("PreviewSyncRoutes", {"Wireguard0", {file}, false, nlohmann::json::parse(R"({"maxRoutes": 1})")});
  ASSERT_FALSE(budget.error) << *budget.error;
  EXPECT_EQ(budget.result["budget"]["routesAfter"], 1);
  // The refusal is read from the report's own error field inside the result, not from the
  // outcome's error.
  const shell::CallOutcome refused =
      call("AddRouteList", {"Wireguard0", {file}, false, nlohmann::json::parse(R"({"maxRoutes": 0})")});
  EXPECT_EQ(refused.result["error"], "maxRoutes must be 1 or more, not 0");
}

TEST_F(RouteJobMethods, AddRoutesReportsEveryBatchToThePage) {
  const std::string file = files_.WriteFile("list.bat", HostRoutes(120));
  const mirelo::Error error = Quietly([&] { return app_.AddRoutes("Wireguard0", {file}, {}); });
  ASSERT_FALSE(error) << error.Text();
  std::vector<int> done;
  for (const nlohmann::json& event : events_.Events()) {
    if (event["event"] == "count") done.push_back(event["done"].get<int>());
  }
  // The counts are running totals. The last is 121 for 120 routes, which leaves one command more
  // than the routes themselves, in line with the save command that follows a file's routes.
  EXPECT_EQ(done, (std::vector<int>{50, 100, 121}));
  // Contains compares whole objects, so a missing or additional field in the event would fail the
  // test. Its count is 120, the routes of the file alone.
  EXPECT_THAT(events_.Events(),
              Contains(nlohmann::json{{"event", "step-started"},
                                      {"router", "127.0.0.1:" + std::to_string(sim_.Port())},
                                      {"step", "add-routes-from-file"},
                                      {"interfaceId", "Wireguard0"},
                                      {"source", file},
                                      {"count", 120}}));
}

TEST_F(RouteJobMethods, StopWithNothingRunningIsHarmless) {
  // A stop asked for while idle returns false and must not linger: the sync below has to run to
  // its end with stopped still false.
  EXPECT_FALSE(app_.StopRouteJob());
  EXPECT_FALSE(app_.StopRouteJob());
  const std::string file = files_.WriteFile("list.bat", HostRoutes(3));
  const mirelo::mirelorestapi::JobReport report =
      Quietly([&] { return app_.SyncRoutes("Wireguard0", {file}, false); });
  EXPECT_FALSE(report.error) << report.error.Text();
  EXPECT_EQ(report.added, 3u);
  EXPECT_FALSE(report.stopped);
}

}  // namespace
}  // namespace mireloui::testing
