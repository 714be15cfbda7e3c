// Wrong usage (2), refused sign-in and unreachable routers (3), and where the password may come from.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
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
  // The last three cases each leave out just one of router, login and password and supply the
  // other two, so the message can only be about the missing one. The address with port 1 is never
  // contacted.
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
    // Cases with their own environment bypass Run, whose router variables would fill in the very
    // value the case leaves out. With an empty environment Run supplies them all, so that only the
    // arguments are at fault.
    const MireloRun run =
        test.environment.empty() ? Run(test.arguments) : RunMirelo(test.arguments, test.environment);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(test.message));
    EXPECT_EQ(run.out, "");
  }
  // Covers all the cases together: a usage error is found before the router is contacted.
  EXPECT_TRUE(sim_.Requests().empty());
}

// A route budget that is no whole number of 1 or more is refused in one plain sentence.
TEST_F(CliTest, ARouteBudgetBelowOneIsRefusedInOneSentence) {
  // 2.5 is refused and not rounded down to 2. The last value is a whole number above 1 but larger
  // than 18446744073709551615, which is 2^64 - 1, so it gets the other message, naming the upper
  // limit.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"0", "--max-routes must be 1 or more, not 0"},
      {"-5", "--max-routes must be 1 or more, not -5"},
      {"abc", "--max-routes must be 1 or more, not abc"},
      {"2.5", "--max-routes must be 1 or more, not 2.5"},
      {"", "--max-routes must be 1 or more, not "},
      {"99999999999999999999", "--max-routes must be at most 18446744073709551615, not 99999999999999999999"},
  };
  for (const auto& [budget, message] : cases) {
    SCOPED_TRACE(budget);
    // The source "x" is only there to complete the command line: the budget is refused before the
    // source matters.
    const MireloRun run =
        Run({"routes", "preview", "--interface", "Wireguard0", "--max-routes", budget, "x"});
    EXPECT_EQ(run.status, 2);
    // The whole first line must be equal, so a prefix or an added hint on that line fails the
    // test. Without a line break, find returns npos and substr takes the full text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), message);
  }
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(CliTest, AMistypedSubcommandIsNamedWithTheNearestOne) {
  const std::vector<std::pair<std::vector<std::string>, const char*>> cases = {
      {{"chek"}, "unknown subcommand \"chek\"; did you mean \"check\"?"},
      {{"--router", "http://127.0.0.1:1", "routes", "ad", "--interface", "Wireguard0", "list.bat"},
       "unknown subcommand \"routes ad\"; did you mean \"routes add\"?"},
      {{"--lock-wait", "5", "awg", "creat", "vpn.conf"},
       "unknown subcommand \"awg creat\"; did you mean \"awg create\"?"},
      {{"frobnicate"},
       "unknown subcommand \"frobnicate\"; the subcommands are check, interfaces, awg, routes, routers"},
  };
  for (const auto& [arguments, message] : cases) {
    SCOPED_TRACE(message);
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(message));
    EXPECT_EQ(run.out, "");
  }
  EXPECT_TRUE(sim_.Requests().empty());
}

// A script that asked for JSON reads one document whatever went wrong with its command line.
TEST_F(CliTest, WithJsonAUsageErrorIsStillOneDocument) {
  // --json stands before, between and after the faulty arguments. In the second and third cases
  // the command line fails on another word, yet the wish for JSON must still be honoured, even
  // where --json follows the bad option.
  const std::vector<std::vector<std::string>> cases = {
      {"--json"},
      {"--json", "chek"},
      {"check", "--frobnicate", "--json"},
      {"routes", "add", "--json", "list.bat"},
      {"--json", "check", "--lock-wait", "-1"},
      {"--json", "check", "--password", "secret"},
  };
  for (const std::vector<std::string>& arguments : cases) {
    SCOPED_TRACE(arguments.back());
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 2);
    const nlohmann::json document = nlohmann::json::parse(run.out);  // throws on anything but one document
    EXPECT_EQ(document["ok"], false);
    // The document repeats the process's own exit status, so the two must agree.
    EXPECT_EQ(document["exitStatus"], 2);
    EXPECT_FALSE(document["error"].get<std::string>().empty());
    // The error is told once, in the document, and not a second time on standard error.
    EXPECT_EQ(run.err, "");
  }
}

// A timer or a service has no terminal to confirm on: every sync the documents show runs unattended.
TEST(Documents, ShowSyncCommandsWithYes) {
  // regex_match needs the whole line to fit: after any indentation it must begin with mirelo, or
  // with ExecStart= and a path ending in mirelo, and hold "routes sync" later on. A line such as
  // "ExecStart=/usr/bin/mirelo routes sync --yes" counts; a sentence that mentions routes sync
  // midway does not.
  const std::regex syncCommand(R"(^\s*(ExecStart=\S*mirelo|mirelo)\s.*\broutes sync\b.*)");
  std::size_t found = 0;
  for (const char* document : {"README.md", "docs/man/mirelo.1.scd", "docs/examples/README.md",
                               "docs/examples/mirelo-routes-sync.service"}) {
    // The documents are found two levels above the test data folder, so the test needs the source
    // tree when it runs.
    std::ifstream file(std::string(MIRELO_TEST_DATA_DIR) + "/../../" + document);
    ASSERT_TRUE(file) << document;
    for (std::string line; std::getline(file, line);) {
      if (!std::regex_match(line, syncCommand)) continue;
      ++found;
      // The spaces on both sides make --yes a word of its own, and also require something after it
      // on the same line.
      EXPECT_THAT(line, HasSubstr(" --yes ")) << document;
    }
  }
  // Without this, a pattern that no longer matched anything would let the test pass. It is a total
  // over the four documents, not a minimum for each.
  EXPECT_GE(found, 3U);
}

TEST_F(CliTest, HelpAndVersionEndWithZero) {
  // "routes sync --help" lacks both --interface and SOURCE, yet ends with 0: asking for help comes
  // before the check for required arguments.
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--help"}, {"routes", "sync", "--help"}, {"--version"}}) {
    const MireloRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << arguments.front();
    EXPECT_FALSE(run.out.empty());
  }
}

TEST_F(CliTest, RefusedSignInAndUnreachableRouterEndWithThree) {
  // The wrong password takes the place of the fixture's, while the address and login stay good, so
  // the router is reached and it is the sign-in that fails.
  const MireloRun refused = Run({"check"}, {"MIRELO_PASSWORD=wrong"});
  EXPECT_EQ(refused.status, 3);
  EXPECT_THAT(refused.err, HasSubstr("Verify your login and password"));

  // The test counts on nothing listening on port 1 of this machine, so that the connection fails.
  // The failure must still give a JSON document carrying the same status as the process.
  const MireloRun unreachable = Run({"interfaces", "--json"}, {"MIRELO_ROUTER=http://127.0.0.1:1"});
  EXPECT_EQ(unreachable.status, 3);
  EXPECT_EQ(nlohmann::json::parse(unreachable.out)["exitStatus"], 3);
}

// The password leaves no trace: not in the output, not in any file but the cookie cache's
// digest-named one (which holds the router's cookie, not the password), and an attempt to give it
// as an option is refused without repeating it.
TEST_F(CliTest, PasswordStaysSecret) {
  // A complete, successful run comes first, so that the search below looks at what a real sign-in
  // and save leave behind.
  const MireloRun run = Run({"routes", "add", "--interface", "Wireguard0", WriteRouteList(2)});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out + run.err, Not(HasSubstr(kTestPassword)));
  // Walks the whole home folder instead of named files, so a file the program starts to write
  // there later is covered without changing the test.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.Path())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path());
    std::stringstream content;
    content << file.rdbuf();
    EXPECT_THAT(content.str(), Not(HasSubstr(kTestPassword))) << entry.path();
  }

  // This password differs from the fixture's and appears nowhere else, so finding it in either
  // output can only mean that the refusal repeated the argument.
  const MireloRun given =
      RunMirelo({"check", "--password", "hunter2-secret"}, {"MIRELO_ROUTER=" + sim_.BaseUrl()});
  EXPECT_EQ(given.status, 2);
  EXPECT_THAT(given.err, HasSubstr("visible to every user"));
  EXPECT_THAT(given.out + given.err, Not(HasSubstr("hunter2-secret")));
}

TEST_F(CliTest, PasswordFileMustBeTheOwnersAlone) {
  // The line break at the end is not part of the password: the last run signs in with this very
  // file.
  const std::string path = files_.WriteFile("password", std::string(kTestPassword) + "\n");
  // Holds no MIRELO_PASSWORD, which leaves the file as the only source of the password.
  const std::vector<std::string> environment{"MIRELO_ROUTER=" + sim_.BaseUrl(), "MIRELO_LOGIN=admin"};

  // 0644 lets the group and others read the file. Setting it explicitly keeps the test independent
  // of the mode the file was created with.
  chmod(path.c_str(), 0644);
  const MireloRun loose = RunMirelo({"check", "--password-file", path}, environment);
  EXPECT_EQ(loose.status, 2);
  EXPECT_THAT(loose.err, HasSubstr("chmod 600"));
  // Has to stand before the second run, which signs in and so does send requests.
  EXPECT_TRUE(sim_.Requests().empty());

  // Only the mode changes between the two runs, so the success shows that the mode alone caused
  // the refusal.
  chmod(path.c_str(), 0600);
  const MireloRun strict = RunMirelo({"check", "--password-file", path}, environment);
  EXPECT_EQ(strict.status, 0) << strict.err;
}

}  // namespace
}  // namespace mirelo::testing
