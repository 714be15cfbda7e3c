// mirelo apply: one plan keeping several saved routers' route lists in step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/cli/cli_fixture.h"
#include "tests/mirelo/mirelorestapi/ip/route_list_server.h"

namespace mirelo::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Reaches the program only through the file credentials/office, so a successful sync of that
// router shows that the file was read.
constexpr const char* kOfficePassword = "office secret";

router_sim::Options OfficeOptions() {
  router_sim::Options options;
  options.login = kTestLogin;
  options.password = kOfficePassword;
  return options;
}

// Two routers: "home" (the fixture's simulator, its password in a file the plan names) and "office"
// (a second simulator, its password among the service's credentials). No keyring is reachable.
class ApplyTest : public CliTest {
 protected:
  ApplyTest() : office_(OfficeOptions()) {
    // Port 0 lets the system pick a free port, which must be known before the address is saved
    // below. Failures throw because a constructor cannot use the ASSERT macros.
    if (office_.Start("127.0.0.1", 0) <= 0) throw std::runtime_error("the second simulator did not start");
    office_.AddInterface(router_sim::RouterSim::SampleWireguard(0));
    Save("home", sim_.BaseUrl());
    // Another host name than the first router's, so that each has a lock of its own.
    Save("office", "http://localhost:" + std::to_string(office_.Port()));
    // This file ends with a newline and the office credential does not; signing in has to work
    // with both forms.
    PrivateFile("home.password", std::string(kTestPassword) + "\n");
    PrivateFile("credentials/office", kOfficePassword);
  }
  ~ApplyTest() override { office_.Stop(); }

  void Save(const std::string& name, const std::string& address) const {
    // No password is given here, so each run must find it through the plan or the credentials
    // folder.
    const MireloRun run = RunAlone({"routers", "add", name, "--router", address, "--login", kTestLogin});
    if (run.status != 0) throw std::runtime_error(run.err);
  }

  std::string PrivateFile(const std::string& name, const std::string& content) const {
    const std::string path = files_.WriteFile(name, content);
    // Replaces the default permissions with owner-only ones. A password file that group or others
    // can read makes the program refuse the plan, as the open.password case below shows.
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    return path;
  }

  // A plan of both routers with these lines added to the home router's table (first) and the
  // office's.
  std::string WritePlan(const std::string& homeLines, const std::string& officeLines = "") const {
    return files_.WriteFile("plan.toml",
                            "[routers.home]\n"
                            "interface = \"Wireguard0\"\n"
                            "sources = [\"routes-3.bat\"]\n"
                            "password-file = \"home.password\"\n" +
                                homeLines +
                                "\n[routers.office]\n"
                                "interface = \"Wireguard0\"\n"
                                "sources = [\"routes-3.bat\"]\n" +
                                officeLines);
  }

  // No router variables and no keyring: the saved routers, the service's credentials, colours off.
  std::vector<std::string> Environment() const {
    // The configuration folder lies in the test's own folder, so the routers saved by the
    // constructor are there for every later run of the same test.
    return {"XDG_CONFIG_HOME=" + files_.Path() + "/config", "NO_COLOR=1",
            "DBUS_SESSION_BUS_ADDRESS=", "CREDENTIALS_DIRECTORY=" + files_.Path() + "/credentials"};
  }

  MireloRun RunAlone(const std::vector<std::string>& arguments,
                     const std::vector<std::string>& environment = {}) const {
    // Unlike Run, this leaves out RouterEnvironment, so the program gets no router address, login
    // or password from MIRELO_ variables.
    std::vector<std::string> full = Environment();
    full.insert(full.end(), environment.begin(), environment.end());
    return RunMirelo(arguments, full);
  }

  router_sim::RouterSim office_;
};

// Each router under its own password; a list both routers name is downloaded once.
TEST_F(ApplyTest, EveryRouterIsSyncedUnderItsOwnPassword) {
  // The list is written to the same folder as the plan, which can therefore name it without a
  // path.
  WriteRouteList(3);
  const RouteListServer lists("route ADD 10.200.0.0 MASK 255.255.0.0 0.0.0.0\n");
  // Continues the sources array that each table below opens, and closes it. Each router thus wants
  // four routes: three from the file and one from the downloaded list.
  const std::string shared = ", \"" + lists.Url("/list.bat") + "\"]\n";
  // Office stands first although home was saved first and sorts first, so the order of the output
  // can only come from the plan.
  const std::string plan = files_.WriteFile("plan.toml",
                                            "[routers.office]\ninterface = \"Wireguard0\"\n"
                                            "sources = [\"routes-3.bat\"" +
                                                shared +
                                                "[routers.home]\ninterface = \"Wireguard0\"\n"
                                                "password-file = \"home.password\"\nallow-delete = true\n"
                                                "sources = [\"routes-3.bat\"" +
                                                shared);
  // No list has this route, so the home sync must delete it, which its allow-delete line permits.
  // That gives "4 routes added, 1 deleted" and leaves four saved routes.
  sim_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});
  const MireloRun run = RunAlone({"apply", plan});
  ASSERT_EQ(run.status, 0) << run.err;
  // In the plan's order.
  EXPECT_EQ(run.out,
            "office: Wireguard0: 4 routes added, 0 deleted\n"
            "home: Wireguard0: 4 routes added, 1 deleted\n"
            "total: 2 of 2 routers synced\n");
  EXPECT_THAT(run.err, HasSubstr("office: Authorizing in Keenetic"));
  EXPECT_EQ(lists.Hits("/list.bat"), 1);
  EXPECT_EQ(sim_.SavedUserRoutes().size(), 4U);
  EXPECT_EQ(office_.SavedUserRoutes().size(), 4U);
  EXPECT_THAT(run.out + run.err, Not(HasSubstr(kTestPassword)));
  EXPECT_THAT(run.out + run.err, Not(HasSubstr(kOfficePassword)));
}

// An unreachable router fails alone; deleting needs allow-delete or --yes.
TEST_F(ApplyTest, AFailingRouterFailsAloneAndTheSummarySaysWhy) {
  WriteRouteList(3);
  office_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});
  // Home is now unreachable, while office can be reached but has one route that no list holds. The
  // two fail for different reasons, and each must be reported under its own name.
  sim_.Stop();
  MireloRun run = RunAlone({"apply", WritePlan("")});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("home: failed: "));
  EXPECT_THAT(run.out,
              HasSubstr("office: failed: nothing changed: the sync would delete 1 routes no list has"));
  EXPECT_THAT(run.out, HasSubstr("total: 0 of 2 routers synced; failed: home, office\n"));
  // The refusal has to come before the first command: the three routes that could have been added
  // are not sent either.
  EXPECT_TRUE(office_.Commands().empty());

  // With --yes the office sync goes through: one old route plus three added minus one deleted
  // leaves three. Home is still down, so the exit status stays 1.
  run = RunAlone({"apply", "--yes", "--json", WritePlan("")});
  EXPECT_EQ(run.status, 1);
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["command"], "apply");
  EXPECT_EQ(document["ok"], false);
  EXPECT_EQ(document["routers"][0]["name"], "home");
  EXPECT_EQ(document["routers"][0]["ok"], false);
  EXPECT_EQ(document["routers"][1]["ok"], true) << run.out << run.err;
  EXPECT_EQ(document["routers"][1]["deleted"], 1);
  EXPECT_EQ(office_.SavedUserRoutes().size(), 3U);
}

TEST_F(ApplyTest, ADryRunPreviewsEveryRouterAndChangesNothing) {
  WriteRouteList(3);
  office_.AddUserRoute({.network = "172.16.0.0", .mask = "255.255.0.0", .interface = "Wireguard0"});
  // Office has a route to delete and no permission for it, yet the run succeeds, because a preview
  // only counts. The simulators may receive requests, since the routes have to be read, but no
  // commands.
  const MireloRun run = RunAlone({"apply", "--dry-run", "--json", WritePlan("")});
  ASSERT_EQ(run.status, 0) << run.err;
  const auto document = nlohmann::json::parse(run.out);
  EXPECT_EQ(document["routers"][0]["toAdd"], 3);
  EXPECT_EQ(document["routers"][1]["toDelete"], 1);
  EXPECT_TRUE(sim_.Commands().empty());
  EXPECT_TRUE(office_.Commands().empty());
}

// A plan that cannot be run as written is refused whole before any router hears of it.
TEST_F(ApplyTest, ABadPlanIsRefusedWithItsLineBeforeAnythingIsSent) {
  WriteRouteList(3);
  // Readable by group and others, which is the reason it must be refused as a password file below.
  const std::string open = files_.WriteFile("open.password", "x\n");
  fs::permissions(open, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    std::string homeLines;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"colour = \"red\"\n", "plan.toml:5: unknown key \"colour\""},
      {"aggregate = \"yes\"\n", "plan.toml:5: aggregate must be true or false"},
      {"sources = [\"missing.bat\"]\n", "plan.toml:5: Error while parsing"},  // a key given twice
      {"[routers.cottage]\ninterface = \"Wireguard0\"\nsources = [\"routes-3.bat\"]\n",
       "plan.toml:5: no router named \"cottage\" is saved"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.reason);
    const MireloRun run = RunAlone({"apply", WritePlan(test.homeLines)});
    // Status 2 marks a plan refused as a whole, while 1 in the tests above means that the plan ran
    // and a router failed.
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(files_.Path() + "/" + test.reason));
    EXPECT_EQ(run.out, "");
  }
  const std::vector<std::pair<std::string, std::string>> officeCases = {
      {"password-file = \"open.password\"\n", "plan.toml:3: password file"},
      {"sources = [\"missing.bat\"]\n", "plan.toml:3: source"},
  };
  for (const auto& [officeLines, reason] : officeCases) {
    SCOPED_TRACE(reason);
    // The usual sources line is added only when the case brings none of its own; otherwise the
    // repeated key would fail in the parser and hide the error being tested.
    const std::string plan = files_.WriteFile(
        "plan.toml",
        "[routers.office]\ninterface = \"Wireguard0\"\n" + officeLines +
            std::string(officeLines.starts_with("sources") ? "" : "sources = [\"routes-3.bat\"]\n"));
    const MireloRun run = RunAlone({"apply", plan});
    EXPECT_EQ(run.status, 2);
    EXPECT_THAT(run.err, HasSubstr(reason));
  }
  // Checked after all the cases and on requests rather than commands, so not even a sign-in may
  // have been sent.
  EXPECT_TRUE(sim_.Requests().empty());
  EXPECT_TRUE(office_.Requests().empty());
}

// A service manager's stop reaches every router's job: each saves what it applied and reports it.
TEST_F(ApplyTest, ATerminationStopsEveryRouterAndEachSavesWhatItApplied) {
  WriteRouteList(300);
  // The delay keeps both syncs busy long enough for the signal to arrive while routes are still
  // unsent.
  sim_.AddFault(SlowBatches(std::chrono::milliseconds(300)));
  office_.AddFault(SlowBatches(std::chrono::milliseconds(300)));
  const std::string plan =
      files_.WriteFile("plan.toml",
                       "[routers.home]\ninterface = \"Wireguard0\"\nsources = [\"routes-300.bat\"]\n"
                       "password-file = \"home.password\"\n"
                       "[routers.office]\ninterface = \"Wireguard0\"\nsources = [\"routes-300.bat\"]\n");
  // Started directly because RunAlone would return only after the program has ended, too late to
  // signal it.
  MireloProcess run({"apply", plan}, Environment());
  // WaitForCommands watches only the home simulator, so the loop after it does the same for
  // office. Both must have received commands before the signal, or there would be nothing applied
  // to save.
  WaitForCommands(50);
  while (office_.Commands().size() < 50) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  run.Signal(SIGTERM);
  const MireloRun stopped = run.Wait();
  // The program must end by the signal itself, not by an ordinary exit with a status of its own.
  EXPECT_EQ(stopped.signal, SIGTERM) << stopped.err;
  for (const router_sim::RouterSim* router : {&sim_, &office_}) {
    // The save has to come last, after the final batch. Fewer than 300 saved routes show that the
    // sync was cut short rather than finished.
    EXPECT_EQ(router->Commands().back(), "system configuration save");
    EXPECT_LT(router->SavedUserRoutes().size(), 300U);
  }
  EXPECT_THAT(stopped.out, HasSubstr("home: Wireguard0: "));
  EXPECT_THAT(stopped.out, HasSubstr("total: 0 of 2 routers synced; failed: home, office\n"));
}

// A saved router named on the command line takes its password from the service's credentials too.
TEST_F(ApplyTest, ASavedRoutersPasswordComesFromTheServicesCredentials) {
  // No plan is involved here: the name "office" alone has to lead to both the saved address and
  // the file credentials/office.
  const MireloRun run = RunAlone({"check", "--router", "office"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(office_.Requests().empty());
}

}  // namespace
}  // namespace mirelo::testing
