#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/temp_directory.h"
#include "tools/router-sim/router_sim.h"

namespace mireloui::testing {

// A route job running in the program under test when its router goes silent: signed in to a
// simulated router, the job's first batch is answered with its headers and then nothing. `post` sends
// a bound call's body ({"name": …, "args": […]}) to the program, with whatever the program asks of a
// call besides.
class SilentRouteJob {
 public:
  using Post = std::function<httplib::Result(const std::string& body)>;

  // Signs in and starts the job on a thread of its own (its list written to `folder`); returns once
  // the router holds the job's batch, or at once when the sign-in failed (Running() is then false).
  SilentRouteJob(const Post& post, const mirelo::testing::TempDirectory& folder)
      : sim_({.login = "admin", .password = "right"}) {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    if (sim_.Start() <= 0) {
      ADD_FAILURE() << "the router simulator did not start";
      return;
    }
    const httplib::Result signedIn = post(Body(
        "App.TestRouterConnection", {{{"url", sim_.BaseUrl()}, {"login", "admin"}, {"password", "right"}}}));
    if (!signedIn || signedIn->body != R"({"result":null})") {
      ADD_FAILURE() << "sign-in: " << (signedIn ? signedIn->body : httplib::to_string(signedIn.error()));
      return;
    }
    std::string routes;
    for (int n = 1; n <= 100; ++n)
      routes += fmt::format("route ADD 10.0.{}.0 MASK 255.255.255.0 0.0.0.0\n", n);
    const std::string list = folder.WriteFile("routes.bat", routes);
    router_sim::Fault silent{.method = "POST", .path_prefix = "/rci/", .count = -1};
    silent.trickle = std::chrono::hours(1);
    sim_.AddFault(silent);
    // The job's call may go unanswered: the program under test ends within its bound, answered or not.
    job_ = std::thread([post, list] { (void)post(Body("App.AddRouteList", {"Wireguard0", {list}, false})); });
    while (sim_.Commands().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Waits for the job's call, which returns once the program has answered it or ended.
  ~SilentRouteJob() {
    if (job_.joinable()) job_.join();
  }
  SilentRouteJob(const SilentRouteJob&) = delete;
  SilentRouteJob& operator=(const SilentRouteJob&) = delete;

  bool Running() const { return job_.joinable(); }

 private:
  static std::string Body(const std::string& name, const nlohmann::json& args) {
    return nlohmann::json{{"name", name}, {"args", args}}.dump();
  }

  router_sim::RouterSim sim_;
  std::thread job_;
};

}  // namespace mireloui::testing
