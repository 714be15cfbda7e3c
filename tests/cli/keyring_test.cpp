// Passwords of saved routers in a real keyring: the test command runs this program inside a private
// D-Bus session with its own unlocked keyring (tests/cli/with_keyring.sh); the tests that lock it run
// in a session of their own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mirelo/platform/secret_store.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/test_keyring.h"

namespace mirelo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Every file below the folder that holds the text.
std::vector<std::string> FilesHolding(const std::string& folder, const std::string& text) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    if (content.str().find(text) != std::string::npos) found.push_back(entry.path().string());
  }
  return found;
}

class KeyringTest : public CliTest {
 protected:
  void SetUp() override {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_TRUE(bus != nullptr && *bus != '\0') << "run through tests/cli/with_keyring.sh";
  }

  std::vector<std::string> SavedEnvironment() const {
    return {"XDG_CONFIG_HOME=" + files_.Path() + "/config", "NO_COLOR=1"};
  }

  MireloRun RunSaved(const std::vector<std::string>& arguments, const std::string& input = "") {
    MireloRun run = RunMirelo(arguments, SavedEnvironment(), input);
    outputs_ += run.out + run.err;
    return run;
  }

  // Saves the simulator as "home" with its password in the keyring.
  void SaveHomeWithItsPassword() {
    const MireloRun run = RunSaved(
        {"routers", "add", "home", "--router", sim_.BaseUrl(), "--login", kTestLogin, "--password-stdin"},
        std::string(kTestPassword) + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
  }

  std::string outputs_;
};

TEST_F(KeyringTest, ARememberedPasswordIsUsedAndForgottenAndNeverShown) {
  MireloRun run = RunSaved(
      {"routers", "add", "home", "--router", sim_.BaseUrl(), "--login", kTestLogin, "--password-stdin"},
      std::string(kTestPassword) + "\n");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out, HasSubstr("password in the keyring"));

  run = RunSaved({"check", "--router", "home"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(sim_.Requests().empty());

  ASSERT_EQ(RunSaved({"routers", "forget", "home"}).status, 0);
  // Saved again without a password: the keyring no longer has the old one.
  ASSERT_EQ(RunSaved({"routers", "add", "home", "--router", sim_.BaseUrl(), "--login", kTestLogin}).status,
            0);
  run = RunSaved({"check", "--router", "home"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("no password"));

  EXPECT_THAT(outputs_, Not(HasSubstr(kTestPassword)));
  // The program's home folder, and the keyring's own files.
  for (const char* folder : {std::getenv("HOME"), std::getenv("XDG_DATA_HOME")}) {
    ASSERT_NE(folder, nullptr);
    EXPECT_THAT(FilesHolding(folder, kTestPassword), ::testing::IsEmpty()) << folder;
  }
  EXPECT_THAT(FilesHolding(files_.Path(), kTestPassword), ::testing::IsEmpty());
}

// The password from the keyring changes nothing in how a run stops: the first stop signal in a long
// job lets the batch in flight finish, saves, reports and ends as the signal asks, although the
// keyring's library had threads of its own running before the signals were taken.
TEST_F(KeyringTest, StopSignalsStopARunWithTheKeyringsPasswordCleanly) {
  SaveHomeWithItsPassword();
  const std::string routes = WriteRouteList(200);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    sim_.Reset();
    sim_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    sim_.AddFault(SlowBatches(std::chrono::milliseconds(300)));
    MireloProcess run({"--router", "home", "routes", "add", "--interface", "Wireguard0", routes},
                      SavedEnvironment());
    WaitForCommands(50);
    run.Signal(signal);
    const MireloRun stopped = run.Wait();

    if (signal == SIGINT) {
      EXPECT_EQ(stopped.status, 130) << stopped.err;
      EXPECT_EQ(stopped.signal, 0);
    } else {
      EXPECT_EQ(stopped.signal, signal) << stopped.err;
    }
    EXPECT_THAT(stopped.err, HasSubstr("stopping after the current request"));
    EXPECT_THAT(stopped.err, HasSubstr("the operation was stopped"));
    EXPECT_THAT(stopped.out, HasSubstr("stopped early, configuration saved"));
    EXPECT_LT(RouteCommands(sim_.Commands()), 200U);
    EXPECT_EQ(sim_.Commands().back(), "system configuration save");
    EXPECT_EQ(sim_.SavedUserRoutes().size(), RouteCommands(sim_.Commands()));
  }
}

// A locked keyring is named where the password is looked for and where it is removed, and a password
// that stays is never reported gone. (Runs in a keyring of its own: nothing unlocks it again.)
TEST_F(KeyringTest, LockedKeyringIsNamedAndKeepsThePassword) {
  SaveHomeWithItsPassword();
  LockTheKeyring();

  MireloRun run = RunSaved({"check", "--router", "home"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("no password: set MIRELO_PASSWORD"));
  EXPECT_THAT(run.err, HasSubstr("the keyring is locked: unlock it to use the password stored for home"));
  EXPECT_TRUE(sim_.Requests().empty());

  run = RunSaved({"routers", "forget", "home"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "forgot home\n");
  EXPECT_THAT(run.err,
              HasSubstr("a password remembered for it stays in the keyring: the keyring is locked; to remove "
                        "it, unlock the keyring, then save home again with its password and forget it"));
  const platform::StoredPassword left =
      platform::LookUpPassword({.address = sim_.BaseUrl(), .login = kTestLogin});
  EXPECT_TRUE(left.error.Locked()) << left.error.Text();
  EXPECT_THAT(outputs_, Not(HasSubstr(kTestPassword)));
}

}  // namespace
}  // namespace mirelo::testing
