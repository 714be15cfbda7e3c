// mirelo routers list|add|rename|forget, and --router NAME reaching a saved router.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/cli/cli_fixture.h"

namespace mirelo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Tests change the store by running the program and read its file directly to compare. RunAlone
// adds ConfigVariable() by itself; a test that uses Run, to have the router variables as well,
// must pass it, or the program would not use the store at StorePath().
class SavedRoutersTest : public CliTest {
 protected:
  // The store in the test's own settings folder, whatever the machine's environment says.
  std::string StorePath() const { return files_.Path() + "/config/mireloui/routers.json"; }
  std::string ConfigVariable() const { return "XDG_CONFIG_HOME=" + files_.Path() + "/config"; }

  // The program with the store's folder and, unlike Run, no router variables; no keyring either,
  // so that the machine's own is never reached.
  MireloRun RunAlone(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}, const std::string& input = "") const {
    // NO_COLOR keeps colour codes out of the outputs, which the tests compare as exact text.
    std::vector<std::string> full{ConfigVariable(), "NO_COLOR=1", "DBUS_SESSION_BUS_ADDRESS="};
    full.insert(full.end(), environment.begin(), environment.end());
    return RunMirelo(arguments, full, input);
  }

  // The file's bytes as they are, so that two readings can be compared for any change at all. A
  // missing store reads as an empty text and not as an error.
  std::string StoreText() const {
    std::ifstream file(StorePath(), std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
};

TEST_F(SavedRoutersTest, RoutersAreSavedListedRenamedAndForgotten) {
  // Saved from the variables an existing setup already has.
  MireloRun run = Run({"routers", "add", "home"}, {ConfigVariable()});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "saved home: " + sim_.BaseUrl() + " as admin\n");
  // RunAlone passes no router variables, so both the address and the login must come from options.
  // Saving does not try the address: nothing has to answer at port 1.
  run = RunAlone({"routers", "add", "Office", "--router", "http://[::1]:1", "--login", "ops"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Compared for equality, so any right for the group or for others fails the test, as does a
  // missing file.
  EXPECT_EQ(fs::status(StorePath()).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_THAT(StoreText(), Not(HasSubstr(kTestPassword)));

  run = RunAlone({"routers", "list"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Columns are name, address and login, split by tabs; the routers come in the order they were
  // saved.
  EXPECT_EQ(run.out, "home\t" + sim_.BaseUrl() + "\tadmin\nOffice\thttp://[::1]:1\tops\n");

  // Names are found whatever their letter case: HOME finds home, and office below finds Office.
  // The reply to forget repeats the name as it was typed, not as it was saved.
  ASSERT_EQ(RunAlone({"routers", "rename", "HOME", "дача"}).status, 0);
  run = RunAlone({"routers", "forget", "office"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "forgot office\n");

  run = RunAlone({"routers", "list", "--json"});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["command"], "routers list");
  EXPECT_EQ(document["ok"], true);
  // Parsed before it is compared, so spacing and key order do not matter. Equality of the whole
  // array also shows that Office is gone and that an entry holds no field beyond these three.
  EXPECT_EQ(document["routers"], nlohmann::json::parse(R"([{"name": "дача", "url": ")" + sim_.BaseUrl() +
                                                       R"(", "login": "admin"}])"));
  // The commands on the store send nothing to the router, although one saved address is the
  // simulator's.
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(SavedRoutersTest, ASavedNameStandsForItsAddressAndLogin) {
  ASSERT_EQ(Run({"routers", "add", "Дача"}, {ConfigVariable()}).status, 0);
  const std::string password = std::string("MIRELO_PASSWORD=") + kTestPassword;
  // The name by option or variable, in any case; the saved login wins over another one given.
  for (const std::vector<std::string>& environment :
       {std::vector<std::string>{}, {"MIRELO_ROUTER=дача", "MIRELO_LOGIN=somebody"}}) {
    // The empty environment marks the round that names the router by option; the other round
    // leaves the option out and uses MIRELO_ROUTER. Saved as Дача and asked for as ДАЧА and дача,
    // the name must match without regard to case in Cyrillic too.
    std::vector<std::string> arguments{"check"};
    if (environment.empty()) arguments = {"check", "--router", "ДАЧА"};
    std::vector<std::string> full(environment);
    full.push_back(password);
    const MireloRun run = RunAlone(arguments, full);
    EXPECT_EQ(run.status, 0) << run.err;
  }
  // Neither round was given the simulator's address, so requests arriving there show that it came
  // from the store.
  EXPECT_FALSE(sim_.Requests().empty());
}

TEST_F(SavedRoutersTest, MistakesAreRefusedAndLeaveTheStoreAsItWas) {
  ASSERT_EQ(Run({"routers", "add", "home"}, {ConfigVariable()}).status, 0);
  // All cases run against this one store, so each must leave it byte for byte the same or the
  // later comparisons fail as well.
  const std::string before = StoreText();
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  // Status 2 means the command line itself is wrong; status 1 means it is well formed but clashes
  // with what is saved, as with a name that is taken or unknown. An unknown name given to check is
  // 2, because there it is a wrong --router value. A name may not hold "://", since --router
  // accepts either a name or an address. The escape character typed in a name comes back in the
  // message as the visible text \x1b.
  const std::vector<Case> cases = {
      {{"routers"}, 2, "A subcommand is required"},
      {{"routers", "add"}, 2, "NAME is required"},
      {{"routers", "add", "new"}, 2, "no address: give --router URL or set MIRELO_ROUTER"},
      {{"routers", "add", "new", "--router", "192.168.1.1", "--login", "a"}, 2, "lacks \"://\""},
      {{"routers", "add", "new", "--router", "http://a"}, 2, "the login is empty"},
      {{"routers", "add", "", "--router", "http://a", "--login", "a"}, 2, "the router name is empty"},
      {{"routers", "add", "a\x1b[2J", "--router", "http://a", "--login", "a"},
       2,
       "the router name holds a control character"},
      {{"routers", "add", "HOME", "--router", "http://a", "--login", "a"},
       1,
       "a router named \"HOME\" is saved already"},
      {{"routers", "rename", "home", "x://y"}, 2, "may not hold \"://\""},
      {{"routers", "rename", "nowhere", "else"}, 1, "no router named \"nowhere\" is saved"},
      {{"routers", "forget", "nowhere\x1b"}, 1, "no router named \"nowhere\\x1b\" is saved"},
      {{"check", "--router", "nowhere"},
       2,
       "no router named \"nowhere\" is saved: see the saved ones with mirelo routers list"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.message);
    // The password is there for the check case, so that the unknown name is its only mistake.
    const MireloRun run = RunAlone(test.arguments, {"MIRELO_PASSWORD=x"});
    EXPECT_EQ(run.status, test.status);
    EXPECT_THAT(run.err, HasSubstr(test.message));
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(StoreText(), before);
  }
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(SavedRoutersTest, ADamagedStoreIsNamedAndLeftAlone) {
  // Cut off in the middle: neither the array nor the object is closed, so it does not parse as
  // JSON.
  const std::string damaged = "{\"format\": 1, \"routers\": [";
  files_.WriteFile("config/mireloui/routers.json", damaged);
  // The same rights the program gives its store, so that the content is the only thing wrong with
  // the file.
  fs::permissions(StorePath(), fs::perms::owner_read | fs::perms::owner_write);
  const std::string message = "saved routers file " + StorePath() + " is damaged";
  // Reading the list, changing it and looking up a name must each report the damage and name the
  // file.
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"routers", "list"},
                                                    {"routers", "forget", "home"},
                                                    {"check", "--router", "home"}}) {
    const MireloRun run = RunAlone(arguments, {"MIRELO_PASSWORD=x"});
    EXPECT_NE(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(message));
  }
  // Adding is the case where a program might start a fresh store over the damaged one. With --json
  // the error arrives in the document on standard output.
  const MireloRun run = RunAlone({"routers", "add", "x", "--router", "http://a", "--login", "a", "--json"});
  EXPECT_EQ(run.status, 1);
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["command"], "routers add");
  EXPECT_THAT(document["error"].get<std::string>(), HasSubstr(message));
  // Checked after forget and add have both been refused: the file is unchanged, so what it holds
  // can still be recovered by hand.
  EXPECT_EQ(StoreText(), damaged);
}

// Without a keyring, a password to remember is refused at once and saying why, and a saved router
// takes its password as before.
TEST_F(SavedRoutersTest, WithoutAKeyringThePasswordComesAsBefore) {
  MireloRun run = RunAlone(
      {"routers", "add", "home", "--router", sim_.BaseUrl(), "--login", kTestLogin, "--password-stdin"}, {},
      std::string(kTestPassword) + "\n");
  // The status tells of the password that was not stored; the router itself is saved all the same,
  // and the checks below find it by name.
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.err, HasSubstr("saved home without its password"));
  EXPECT_THAT(run.err, HasSubstr("no keyring: there is no desktop session"));

  // No password from a variable, an option or the keyring: the message must give both the way out
  // and the reason the keyring did not help.
  run = RunAlone({"check", "--router", "home"});
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.err, HasSubstr("no password: set MIRELO_PASSWORD"));
  EXPECT_THAT(run.err, HasSubstr("no keyring"));
  // Must come before the next run, which does sign in to the simulator.
  EXPECT_TRUE(sim_.Requests().empty());

  run = RunAlone({"check", "--router", "home"}, {std::string("MIRELO_PASSWORD=") + kTestPassword});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.out + run.err + StoreText(), Not(HasSubstr(kTestPassword)));
}

}  // namespace
}  // namespace mirelo::testing
