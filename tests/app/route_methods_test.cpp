/*
 * Checks how App validates, adds and deletes routes, mostly by comparing the exact commands the
 * simulated router received. Route sources are temporary files and a small loopback web site; a
 * line built by RouteLine should arrive as the matching RouteCommand, followed by a save. Several
 * tests put a failing source between or before good ones to show where the work stops and what has
 * been sent by then.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "tests/app/app_fixture.h"

namespace mireloui::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* kSave = "system configuration save";

std::string RouteLine(const std::string& network) {
  return "route ADD " + network + " MASK 255.255.255.0 0.0.0.0\r\n";
}

std::string RouteCommand(const std::string& network) {
  return "ip route " + network + " 255.255.255.0 Wireguard0 auto";
}

// A web site on loopback that serves one route list at /list.bat and counts the downloads.
class RouteListSite {
 public:
  explicit RouteListSite(const std::string& routeList) {
    // The handler runs after the constructor has returned, so it holds its own copy of the text
    // rather than the reference parameter.
    server_.Get("/list.bat", [this, routeList](const httplib::Request&, httplib::Response& response) {
      ++downloads;
      response.set_content(routeList, "text/plain");
    });
    // Binding happens before the thread starts, so the port is known by the time Url() can be
    // called.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    // A stop before the loop runs is lost; the loop has started once the server says it runs.
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~RouteListSite() {
    // The stop makes the listening call return, which lets the join finish. Without the join,
    // destroying a running std::thread would end the program.
    server_.stop();
    thread_.join();
  }

  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/list.bat"; }

  // Atomic because the server's threads count while the test's thread reads.
  std::atomic<int> downloads{0};

 private:
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

class RouteMethodsTest : public AppTest {
 protected:
  RouteMethodsTest() { SignIn(); }

  mirelo::Error AddRoutes(const std::vector<std::string>& files, const std::vector<std::string>& urls) {
    return Quietly([&] { return app_.AddRoutes("Wireguard0", files, urls); });
  }
};

TEST(ValidateRouteConfig, NeedsAnInterfaceAndAtLeastOneSource) {
  struct Case {
    RouteConfig config;
    std::string error;
  };
  // With both parts missing the two messages are joined by "; ", the interface first. The last
  // case shows that a single space passes as an interface ID: the value is not trimmed.
  const std::vector<Case> cases = {
      {{"", {}, {}}, "ID интерфейса не указан; укажите хотя бы один BAT файл или URL ссылку"},
      {{"Wireguard0", {}, {}}, "укажите хотя бы один BAT файл или URL ссылку"},
      {{"", {"routes.bat"}, {}}, "ID интерфейса не указан"},
      {{" ", {}, {"http://example.invalid/list.bat"}}, ""},
  };
  App app;
  for (const Case& c : cases) EXPECT_EQ(app.ValidateRouteConfig(c.config).Text(), c.error) << c.error;
}

TEST_F(RouteMethodsTest, AddRoutesMakesRelativePathsAbsolute) {
  const std::string path = files_.WriteFile("relative.bat", RouteLine("172.16.1.0"));
  const std::string relative = std::filesystem::relative(path).string();
  // If the path came back unchanged, the test would pass without proving anything.
  ASSERT_NE(relative, path);

  mirelo::Error error;
  // The output is kept here instead of using the AddRoutes helper, because the console text is
  // where the absolute path shows.
  const std::string console = CaptureStdout([&] { error = app_.AddRoutes("Wireguard0", {relative}, {}); });

  EXPECT_FALSE(error) << error.Text();
  EXPECT_THAT(console, HasSubstr("from " + path + " file"));
  EXPECT_THAT(sim_.Commands(), ElementsAre(RouteCommand("172.16.1.0"), kSave));
}

TEST_F(RouteMethodsTest, AddRoutesHandlesFilesBeforeUrls) {
  RouteListSite site(RouteLine("172.16.9.0"));
  const std::string file = files_.WriteFile("first.bat", RouteLine("172.16.1.0"));

  const mirelo::Error error = AddRoutes({file}, {site.Url()});

  EXPECT_FALSE(error) << error.Text();
  // Each source is saved on its own, so the file's routes are already stored before the URL's are
  // sent.
  EXPECT_THAT(sim_.Commands(),
              ElementsAre(RouteCommand("172.16.1.0"), kSave, RouteCommand("172.16.9.0"), kSave));
}

TEST_F(RouteMethodsTest, AddRoutesStopsAtAMissingFile) {
  RouteListSite site(RouteLine("172.16.9.0"));
  const std::string first = files_.WriteFile("first.bat", RouteLine("172.16.1.0"));
  const std::string missing = files_.Path() + "/missing.bat";
  const std::string third = files_.WriteFile("third.bat", RouteLine("172.16.3.0"));

  const mirelo::Error error = AddRoutes({first, missing, third}, {site.Url()});

  EXPECT_THAT(error.Text(), HasSubstr(missing));
  // What was sent before the missing file stays sent and saved; the third file and the URL are
  // never reached, which the download count of 0 confirms.
  EXPECT_THAT(sim_.Commands(), ElementsAre(RouteCommand("172.16.1.0"), kSave));
  EXPECT_EQ(site.downloads, 0);
}

TEST_F(RouteMethodsTest, AddRoutesSendsTheGoodRoutesOfAFileWithInvalidLinesAndStops) {
  const std::string mixed = files_.WriteFile("mixed.bat", "pause\n" + RouteLine("172.16.1.0"));
  const std::string next = files_.WriteFile("next.bat", RouteLine("172.16.2.0"));

  const mirelo::Error error = AddRoutes({mixed, next}, {});

  // The bad line does not hold back the good route of its own file. Its error is returned after
  // that route is sent, and next.bat is then skipped.
  EXPECT_EQ(error.Text(), "line has invalid format: 'pause'");
  EXPECT_THAT(sim_.Commands(), ElementsAre(RouteCommand("172.16.1.0"), kSave));
}

TEST_F(RouteMethodsTest, AddRoutesWithNoSourcesSendsNothing) {
  // The fixture's sign-in has already sent requests, so they are cleared before checking that
  // nothing else goes out.
  sim_.ClearRequests();
  EXPECT_FALSE(AddRoutes({}, {}));
  EXPECT_TRUE(sim_.Requests().empty());
}

TEST_F(RouteMethodsTest, DeleteRoutesRemovesEveryUserRouteOfTheInterface) {
  // Three routes belong to Wireguard0, two given by network and mask and one by host address. The
  // fourth belongs to Bridge0 and must survive.
  sim_.AddUserRoute({"10.1.0.0", "255.255.0.0", "", "Wireguard0", true, ""});
  sim_.AddUserRoute({"10.2.0.0", "255.255.0.0", "", "Wireguard0", false, ""});
  sim_.AddUserRoute({"", "", "10.3.0.1", "Wireguard0", true, ""});
  sim_.AddUserRoute({"10.4.0.0", "255.255.0.0", "", "Bridge0", true, ""});

  const auto deleted = Quietly([&] { return app_.DeleteRoutes("Wireguard0"); });

  ASSERT_FALSE(deleted.error) << deleted.error.Text();
  EXPECT_EQ(deleted.value.RoutesDeleted, 3);
  EXPECT_EQ(deleted.value.Message, "Маршруты успешно удалены для интерфейса \"Wireguard0\" (удалено: 3)");
  ASSERT_EQ(sim_.UserRoutes().size(), 1u);
  EXPECT_EQ(sim_.UserRoutes().front().interface, "Bridge0");
}

TEST_F(RouteMethodsTest, DeleteRoutesWithoutRoutesSucceedsAndSendsNoBatch) {
  const auto deleted = Quietly([&] { return app_.DeleteRoutes("Wireguard0"); });

  ASSERT_FALSE(deleted.error) << deleted.error.Text();
  EXPECT_EQ(deleted.value.RoutesDeleted, 0);
  EXPECT_EQ(deleted.value.Message,
            "Маршруты для интерфейса \"Wireguard0\" не найдены, удаление не требуется");
  EXPECT_TRUE(sim_.Commands().empty());
}

TEST_F(RouteMethodsTest, DeleteRoutesPassesAFailureOnWithAnEmptyRecord) {
  sim_.AddUserRoute({"10.1.0.0", "255.255.0.0", "", "Wireguard0", true, ""});
  // The route list comes back as cut-off JSON, so the call fails while reading and the route stays
  // on the router.
  sim_.AddFault(mirelo::testing::ReplyFault("GET", "/rci/ip/route", 200, "[1, 2"));

  const auto deleted = Quietly([&] { return app_.DeleteRoutes("Wireguard0"); });

  EXPECT_TRUE(deleted.error);
  // Both the success and the nothing-to-delete message contain this word, so its absence shows
  // that neither got into the error.
  EXPECT_THAT(deleted.error.Text(), ::testing::Not(HasSubstr("Маршрут")));
  EXPECT_EQ(deleted.value.RoutesDeleted, 0);
  EXPECT_EQ(deleted.value.Message, "");
  EXPECT_EQ(sim_.UserRoutes().size(), 1u);
}

}  // namespace
}  // namespace mireloui::testing
