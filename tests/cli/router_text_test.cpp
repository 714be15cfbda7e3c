// Text from the router or a route list reaches neither the terminal nor a script's columns raw.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/cli/cli_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Retitles, clears and recolours a terminal, adds a column and goes back to the start of the line.
constexpr const char* kHostile = "\x1b]0;owned\x07\x1b[2J\x1b[31mfake: all routes deleted\tx\r";

void ExpectEscaped(const MireloRun& run) {
  const std::string both = run.out + run.err;
  EXPECT_EQ(both.find('\x1b'), std::string::npos) << both;
  EXPECT_EQ(both.find('\x07'), std::string::npos);
  EXPECT_THAT(both, HasSubstr("\\x1b]0;owned\\x07\\x1b[2J\\x1b[31mfake: all routes deleted\\x09x\\x0d"));
}

TEST_F(CliTest, RouterAndListTextIsEscapedInTablesReportsAndErrors) {
  router_sim::Interface tunnel = router_sim::RouterSim::SampleWireguard(3);
  tunnel.description = kHostile;
  sim_.AddInterface(tunnel);
  sim_.SetModel(kHostile);
  const std::string list =
      files_.WriteFile("list.bat", std::string("route ADD 10.1.0.0 MASK 255.255.0.0 0.0.0.0\n"));
  const std::vector<std::vector<std::string>> cases = {
      {"interfaces"},
      {"interfaces", "--all"},
      {"check"},
      {"routes", "preview", "--interface", "Wireguard0", list, files_.Path() + "/" + kHostile},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.front() + " " + arguments.back());
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    ExpectEscaped(run);
    // Tab-separated lines keep their columns.
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
      if (line.find("Wireguard3") != std::string::npos) {
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 2) << line;
      }
    }
  }

  sim_.SetMode(kHostile, kHostile);
  const MireloRun notARouter = Run({"check"});
  EXPECT_NE(notARouter.status, 0);
  EXPECT_THAT(notARouter.err, HasSubstr("not in router mode"));
  ExpectEscaped(notARouter);
}

}  // namespace
}  // namespace mirelo::testing
