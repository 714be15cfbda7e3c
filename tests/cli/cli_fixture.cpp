/*
 * Prepares the simulator, the environment and the input files for tests that run the mirelo
 * program as a separate process. Run waits for the program to end, while StartAdd leaves it
 * running so that a test can act in the middle of a job, usually after WaitForCommands has seen
 * enough commands arrive.
 */
#include "tests/cli/cli_fixture.h"

#include <fmt/format.h>

#include <algorithm>
#include <thread>

namespace mirelo::testing {

CliTest::CliTest() : CliTest(router_sim::Options()) {}

CliTest::CliTest(router_sim::Options options) : RouterFixture(std::move(options)) {
  // Takes the name Wireguard0, which StartAdd uses as its target.
  sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
}

std::vector<std::string> CliTest::RouterEnvironment() const {
  return {"MIRELO_ROUTER=" + sim_.BaseUrl(), std::string("MIRELO_LOGIN=") + kTestLogin,
          std::string("MIRELO_PASSWORD=") + kTestPassword, "NO_COLOR=1"};
}

MireloRun CliTest::Run(const std::vector<std::string>& arguments,
                       const std::vector<std::string>& extra) const {
  std::vector<std::string> environment = RouterEnvironment();
  // The extra variables go in front, so that a lookup scanning from the start finds them before
  // the fixture's values of the same name.
  environment.insert(environment.begin(), extra.begin(), extra.end());
  return RunMirelo(arguments, environment);
}

std::string CliTest::WriteRouteList(int count) const {
  std::string text;
  for (int n = 1; n <= count; ++n) {
    text += fmt::format("route ADD 10.{}.{}.0 MASK 255.255.255.0 0.0.0.0\r\n", n / 250, n % 250);
  }
  return files_.WriteFile(fmt::format("routes-{}.bat", count), text);
}

router_sim::Fault CliTest::SlowBatches(std::chrono::milliseconds delay) {
  router_sim::Fault slow;
  slow.method = "POST";
  slow.path_prefix = "/rci/";
  slow.count = -1;
  slow.delay = delay;
  return slow;
}

std::unique_ptr<MireloProcess> CliTest::StartAdd(int count, router_sim::Fault batchFault,
                                                 const std::string& job) {
  // The fault is in place before the program starts, so even its first batch meets it.
  sim_.AddFault(batchFault);
  std::vector<std::string> arguments{"routes", job, "--interface", "Wireguard0", WriteRouteList(count)};
  if (job == "sync") arguments.emplace_back("--yes");
  return std::make_unique<MireloProcess>(arguments, RouterEnvironment());
}

std::size_t RouteCommands(const std::vector<std::string>& commands) {
  return static_cast<std::size_t>(
      std::count_if(commands.begin(), commands.end(),
                    [](const std::string& command) { return command.starts_with("ip route"); }));
}

void CliTest::WaitForCommands(std::size_t count) const {
  while (sim_.Commands().size() < count) std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace mirelo::testing
