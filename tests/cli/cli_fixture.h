#pragma once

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

  // The environment that points the program at the simulator, with the right password.
  std::vector<std::string> RouterEnvironment() const;
  // Runs the program with that environment (plus `extra`) to its end.
  MireloRun Run(const std::vector<std::string>& arguments, const std::vector<std::string>& extra = {}) const;
  // A route-list file of `count` distinct routes (10.<n>.<n>.0/24) in the test's folder.
  std::string WriteRouteList(int count) const;
  // A "routes add" of `count` routes whose batch replies come slowly, so that a test can act while
  // it runs; the program is left running.
  std::unique_ptr<MireloProcess> StartSlowAdd(int count, const std::vector<std::string>& extra = {});
  // Waits, without a time limit of its own, until the simulator has received at least `count`
  // batch commands.
  void WaitForCommands(std::size_t count) const;

  TempDirectory files_;
};

}  // namespace mirelo::testing
