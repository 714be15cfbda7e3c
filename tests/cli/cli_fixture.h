#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/cli/mirelo_process.h"
#include "tests/support/router_fixture.h"

namespace mirelo::testing {

// The router simulator with one WireGuard interface, HOME in a temporary folder (so the cookie cache
// and lock files land there), and the mirelo program pointed at the simulator through its
// environment variables, colours off.
class CliTest : public RouterFixture {
 protected:
  CliTest();
  // The same on a simulator started with these options.
  explicit CliTest(router_sim::Options options);

  // The environment that points the program at the simulator, with the right password.
  std::vector<std::string> RouterEnvironment() const;
  // Runs the program with that environment (plus `extra`) to its end.
  MireloRun Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) const;
  // A route-list file of `count` distinct routes (10.<n>.<n>.0/24) in the test's folder.
  std::string WriteRouteList(int count) const;
  // A "routes add" (or another route job: "sync") of `count` routes, left running; with the
  // simulator's batch replies slowed down (or held back) by the fault, a test can act while the
  // program sends.
  std::unique_ptr<MireloProcess> StartAdd(int count, router_sim::Fault batchFault,
                                          const std::string& job = "add");
  // The batch replies come this much late.
  static router_sim::Fault SlowBatches(std::chrono::milliseconds delay);
  // Waits, without a time limit of its own, until the simulator has received at least `count`
  // batch commands.
  void WaitForCommands(std::size_t count) const;

  TempDirectory files_;
};

// How many of the batch commands are route commands.
std::size_t RouteCommands(const std::vector<std::string>& commands);

}  // namespace mirelo::testing
