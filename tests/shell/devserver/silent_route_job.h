#pragma once

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/temp_directory.h"
#include "tools/router-sim/router_sim.h"

namespace mireloui::testing {

// A route job running in the program under test when its router goes silent: signed in to a
// simulated router, the job's first batch is answered with its headers and then nothing. `call` sends
// one bound call to the program and returns its answer ({"result": …} or {"error": …}; null when the
// program did not answer).
class SilentRouteJob {
 public:
  using Call = std::function<nlohmann::json(const std::string& name, const nlohmann::json& args)>;

  // Signs in and starts the job on a thread of its own (its list written to `folder`); returns once
  // the router holds the job's batch, or at once when the sign-in failed (Running() is then false).
  SilentRouteJob(const Call& call, const mirelo::testing::TempDirectory& folder)
      : sim_({.login = "admin", .password = "right"}) {
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    if (sim_.Start() <= 0) {
      ADD_FAILURE() << "the router simulator did not start";
      return;
    }
    const nlohmann::json signedIn = call(
        "App.TestRouterConnection", {{{"url", sim_.BaseUrl()}, {"login", "admin"}, {"password", "right"}}});
    if (signedIn != nlohmann::json({{"result", nullptr}})) {
      ADD_FAILURE() << "sign-in: " << signedIn;
      return;
    }
    std::string routes;
    for (int n = 1; n <= 100; ++n)
      routes += fmt::format("route ADD 10.0.{}.0 MASK 255.255.255.0 0.0.0.0\n", n);
    const std::string list = folder.WriteFile("routes.bat", routes);
    router_sim::Fault silent{.method = "POST", .path_prefix = "/rci/", .count = -1};
    silent.trickle = std::chrono::hours(1);
    sim_.AddFault(silent);
    job_ = std::thread([call, list] { call("App.AddRouteList", {"Wireguard0", {list}, false}); });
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
  router_sim::RouterSim sim_;
  std::thread job_;
};

}  // namespace mireloui::testing
