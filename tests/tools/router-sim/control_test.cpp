// The HTTP control surface browser tests use, and the router-sim executable's refusals.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>

#include "tests/tools/router-sim/sim_client.h"

namespace router_sim_test {
namespace {

// Uses a plain HTTP client that never signs in: the control paths answer without a session.
class SimControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(sim_.Start(), 0);
    // The port is known only once the simulator has started, which is why the client is an
    // optional filled in here.
    control_.emplace("127.0.0.1", sim_.Port());
  }
  // Returns 0 when no reply came, which equals no HTTP status, so a lost connection fails the
  // comparison instead of crashing the test.
  int Post(const std::string& path, const std::string& body) {
    auto reply = control_->Post(path.c_str(), body, "application/json");
    return reply ? reply->status : 0;
  }
  nlohmann::json State() { return ParseBody(control_->Get("/_sim/state")); }
  router_sim::RouterSim sim_{TestOptions()};
  std::optional<httplib::Client> control_;
};

TEST_F(SimControlTest, SeedsAndReadsTheStateOverHttp) {
  EXPECT_EQ(Post("/_sim/interfaces", R"({"id":"Wireguard4","type":"Wireguard","description":"vpn",
      "wireguard":{"asc":{"jc":"1","jmin":"2","jmax":"3","s1":"4","s2":"5","h1":"6","h2":"7","h3":"8","h4":"9"}}})"),
            200);
  EXPECT_EQ(Post("/_sim/routes", R"({"network":"10.0.0.0","mask":"255.0.0.0","interface":"Wireguard4"})"),
            200);
  EXPECT_EQ(Post("/_sim/mode", R"({"active":"extender"})"), 200);
  EXPECT_EQ(Post("/_sim/interfaces", R"({"type":"Wireguard"})"), 400);  // no id
  // Refused for its type. The state read below still says "extender", so a refused request leaves
  // the earlier mode in place.
  EXPECT_EQ(Post("/_sim/mode", R"({"active":5})"), 400);
  EXPECT_EQ(Post("/_sim/nothing", "{}"), 404);

  auto state = State();
  EXPECT_EQ(state["mode"]["selected"], "extender");
  EXPECT_EQ(state["interfaces"].back()["wireguard"]["asc"]["h4"], "9");
  // A seeded interface lands in the running and the saved list alike, yet save_count stays 0
  // because no save command was given.
  EXPECT_EQ(state["saved_interfaces"].back()["id"], "Wireguard4");
  EXPECT_EQ(state["routes"][0]["interface"], "Wireguard4");
  EXPECT_EQ(state["save_count"], 0);

  EXPECT_EQ(Post("/_sim/reset", R"({"defaults":false})"), 200);
  EXPECT_TRUE(State()["interfaces"].empty());
}

TEST_F(SimControlTest, InjectsFaultsOverHttpAndIsNeverRecorded) {
  // With a count of 1 the fault is used up by the next matching request, the GET below.
  EXPECT_EQ(Post("/_sim/faults", R"({"path_prefix":"/auth","status":503,"count":1})"), 200);
  httplib::Client router("127.0.0.1", sim_.Port());
  auto reply = router.Get("/auth");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 503);
  EXPECT_EQ(State()["requests"], 1);  // the GET /auth; control calls are not recorded
  EXPECT_EQ(Post("/_sim/faults", R"({"delay_ms":"soon"})"), 400);
}

// Looks for router-sim beside the running test executable, so both must be built into the same
// directory. readlink() adds no terminating NUL and returns the length, or -1 on failure; the name
// then has no directory part.
std::string RouterSimBinary() {
  char self[PATH_MAX] = {};
  ssize_t size = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return (std::filesystem::path(std::string(self, size > 0 ? static_cast<size_t>(size) : 0)).parent_path() /
          "router-sim")
      .string();
}

// system() returns a wait status, not the exit code, so it has to be unpacked. A shell that cannot
// find the command exits with 127, which is not mistaken for the refusal code 2.
int ExitStatus(const std::string& command) {
  int status = std::system((command + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SimExecutable, RefusesNonLoopbackAddressesAndAMissingPassword) {
  const std::string binary = RouterSimBinary();
  ASSERT_TRUE(std::filesystem::exists(binary)) << binary;
  // env -u removes the variable, so a password set in the developer's shell cannot stand in for
  // the option. The first two commands do pass a password, leaving the address as the reason for
  // refusal; the third has a loopback address and lacks only the password.
  EXPECT_EQ(ExitStatus("env -u ROUTER_SIM_PASSWORD " + binary + " --listen 0.0.0.0:0 --password x"), 2);
  EXPECT_EQ(ExitStatus("env -u ROUTER_SIM_PASSWORD " + binary + " --listen 192.168.1.1:80 --password x"), 2);
  EXPECT_EQ(ExitStatus("env -u ROUTER_SIM_PASSWORD " + binary + " --listen 127.0.0.1:0"), 2);
  EXPECT_EQ(ExitStatus(binary + " --bogus"), 2);
}

}  // namespace
}  // namespace router_sim_test
