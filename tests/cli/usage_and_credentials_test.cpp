// Wrong usage (2), refused sign-in and unreachable routers (3), and where the password may come from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/cli/cli_fixture.h"

namespace mirelo::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST_F(CliTest, WrongUsageEndsWithTwoAndSaysWhy) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> environment;  // replaces the router environment when not empty
    const char* message;
  };
  const std::vector<Case> cases = {
      {{}, {}, "A subcommand is required"},
      {{"routes"}, {}, "A subcommand is required"},
      {{"check", "--frobnicate"}, {}, "--frobnicate"},
      {{"routes", "add", "list.bat"}, {}, "--interface is required"},
      {{"routes", "sync", "--interface", "Wireguard0"}, {}, "SOURCE is required"},
      {{"check", "--lock-wait", "-1"}, {}, "--lock-wait"},
      {{"check"},
       {"MIRELO_LOGIN=admin", "MIRELO_PASSWORD=x"},
       "no router: give --router URL or set MIRELO_ROUTER"},
      {{"check", "--router", "http://127.0.0.1:1"}, {"MIRELO_PASSWORD=x"}, "no login"},
      {{"check"}, {"MIRELO_ROUTER=http://127.0.0.1:1", "MIRELO_LOGIN=admin"}, "no password"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    const MireloRun run =
        test.environment.empty() ? Run(test.arguments) : RunMirelo(test.arguments, test.environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(test.message));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(CliTest, HelpAndVersionEndWithZero) {
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"routes", "sync", "--help"}, {"--version"}}) {
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << arguments.front();
    EXPECT_FALSE(run.out.empty());
  }
}

TEST_F(CliTest, RefusedSignInAndUnreachableRouterEndWithThree) {
  const MireloRun refused = Run({"check"}, {"MIRELO_PASSWORD=wrong"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_THAT(refused.err, HasSubstr("Verify your login and password"));

  const MireloRun unreachable = Run({"interfaces", "--json"}, {"MIRELO_ROUTER=http://127.0.0.1:1"});
  EXPECT_EQ(unreachable.status, 3);
  EXPECT_EQ(nlohmann::json::parse(unreachable.out)["exitStatus"], 3);
}

// The password leaves no trace: not in the output, not in any file but the cookie cache's
// digest-named one (which holds the router's cookie, not the password), and an attempt to give it
// as an option is refused without repeating it.
TEST_F(CliTest, PasswordStaysSecret) {
  const MireloRun run = Run({"routes", "add", "--interface", "Wireguard0", WriteRouteList(2)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out + run.err, Not(HasSubstr(kTestPassword)));
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path());
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_THAT(content.str(), Not(HasSubstr(kTestPassword))) << entry.path();
  }

  const MireloRun given =
      RunMirelo({"check", "--password", "hunter2-secret"}, {"MIRELO_ROUTER=" + sim_.BaseUrl()});
  EXPECT_EQ(given.status, 2);
  EXPECT_THAT(given.err, HasSubstr("visible to every user"));
  EXPECT_THAT(given.out + given.err, Not(HasSubstr("hunter2-secret")));
}

TEST_F(CliTest, PasswordFileMustBeTheOwnersAlone) {
  const std::string path = files_.WriteFile("password", std::string(kTestPassword) + "\n");
  const std::vector<std::string> environment{"MIRELO_ROUTER=" + sim_.BaseUrl(), "MIRELO_LOGIN=admin"};

  chmod(path.c_str(), 0644);
  const MireloRun loose = RunMirelo({"check", "--password-file", path}, environment);
  EXPECT_EQ(loose.status, 2);
  EXPECT_THAT(loose.err, HasSubstr("chmod 600"));
  EXPECT_TRUE(sim_.Requests().empty());

  chmod(path.c_str(), 0600);
  const MireloRun strict = RunMirelo({"check", "--password-file", path}, environment);
  EXPECT_EQ(strict.status, 0) << strict.err;
}

}  // namespace
}  // namespace mirelo::testing
