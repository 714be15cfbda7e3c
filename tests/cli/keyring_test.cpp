// Passwords of saved routers in a real keyring: the test command runs this program inside a private
// D-Bus session with its own unlocked keyring (tests/cli/with_keyring.sh).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/cli_fixture.h"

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

  MireloRun RunSaved(const std::vector<std::string>& arguments, const std::string& input = "") {
    MireloRun run =
        RunMirelo(arguments, {"XDG_CONFIG_HOME=" + files_.Path() + "/config", "NO_COLOR=1"}, input);
    outputs_ += run.out + run.err;
    return run;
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

}  // namespace
}  // namespace mirelo::testing
