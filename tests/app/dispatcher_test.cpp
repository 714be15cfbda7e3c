/*
 * Follows a page call through the shell: ParseBridgeCall turns the message into a name and an
 * argument list, and the Dispatcher finds the method, decodes the arguments and returns a
 * CallOutcome with a result or an error text. The fixture binds a real App that has no router, and
 * a FakeRunContext that records window operations instead of performing them. Tests that need
 * special methods, such as one that throws or one that blocks, build their own method table. The
 * last test fixes the JSON that the page receives.
 */
#include "shell/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>

#include "app/app_methods.h"
#include "shell/task_runner.h"
#include "tests/app/fake_run_context.h"

namespace mireloui::testing {
namespace {

using nlohmann::json;
using shell::BridgeCall;
using shell::CallOutcome;

class DispatcherTest : public ::testing::Test {
 protected:
  // A braced list passed as args becomes a JSON array, and nested key and value pairs become an
  // object. A call without arguments has to pass json::array(), since empty braces would make
  // null.
  CallOutcome Run(const std::string& name, json args) { return dispatcher_.Run({name, std::move(args)}); }

  App app_;
  FakeRunContext ctx_;
  // Declared last because members are constructed in order of declaration, and the dispatcher is
  // built from app_ and ctx_.
  shell::Dispatcher dispatcher_{BindApp(app_), ctx_};
};

TEST(ParseBridgeCall, AcceptsOnlyANameAndAnArgumentList) {
  // The unknown member "extra" is ignored, not refused.
  const auto call = shell::ParseBridgeCall(R"({"name": "App.ShowWgInterfaces", "args": [], "extra": 1})");
  ASSERT_TRUE(call);
  EXPECT_EQ(call->name, "App.ShowWgInterfaces");
  EXPECT_EQ(call->args, json::array());

  // Covers text that is not JSON, a top level that is not an object, a missing member and a member
  // of the wrong type. The last text is not a raw string, so \xff is a real byte, which is invalid
  // in UTF-8.
  for (const char* malformed : {"", "not json", "[]", R"("App.X")", R"({"name": "App.X"})", R"({"args": []})",
                                R"({"name": 1, "args": []})", R"({"name": "App.X", "args": {}})",
                                R"({"name": "App.X", "args": null})", "{\"name\": \"\xff\", \"args\": []}"}) {
    EXPECT_FALSE(shell::ParseBridgeCall(malformed)) << malformed;
  }
}

TEST_F(DispatcherTest, KnowsTheThirteenMethodsAndTheShellOperations) {
  for (const char* name : {"App.ValidateRouterConfig", "App.TestRouterConnection", "App.GetRouterWebURL",
                           "App.ValidateRouteConfig", "App.AddRoutes", "App.DeleteRoutes",
                           "App.OpenBatFileDialog", "App.ValidateAWGConfig", "App.CreateAWGInterface",
                           "App.ConfigureAWGInterface", "App.ActivateAWGInterface", "App.ShowWgInterfaces",
                           "App.OpenFileDialog", "runtime.BrowserOpenURL", "runtime.Quit"}) {
    EXPECT_TRUE(dispatcher_.Knows(name)) << name;
  }
  // Names must match exactly: a different case, or a missing "App." prefix, makes a name unknown.
  for (const char* name :
       {"App.startup", "App.validateRouterConfig", "runtime.Hide", "ValidateRouterConfig"}) {
    EXPECT_FALSE(dispatcher_.Knows(name)) << name;
  }
  EXPECT_EQ(Run("App.startup", json::array()).error, "unknown method App.startup");
}

TEST_F(DispatcherTest, AnswersWithTheFirstResultOrTheErrorText) {
  const CallOutcome url = Run("App.GetRouterWebURL", {"http://router/", "staticRoutes"});
  EXPECT_FALSE(url.error);
  EXPECT_EQ(url.result, "http://router//staticRoutes");

  const CallOutcome valid =
      Run("App.ValidateRouterConfig", {{{"url", "u"}, {"login", "l"}, {"password", "p"}}});
  EXPECT_FALSE(valid.error);
  // A method that returns only an error answers null when it succeeds.
  EXPECT_TRUE(valid.result.is_null());

  // Missing members, unknown members and null stay empty.
  const CallOutcome partial =
      Run("App.ValidateRouterConfig", {{{"login", "l"}, {"password", nullptr}, {"URL", "u"}}});
  // The key "URL" is not "url", so it is ignored as unknown, and the null password counts as
  // empty. Only the login is filled, and the two complaints are joined by a semicolon.
  EXPECT_EQ(partial.error, "пароль от роутера не введен; URL роутера не введен");
  EXPECT_EQ(Run("App.ValidateRouteConfig", {nullptr}).error,
            "ID интерфейса не указан; укажите хотя бы один BAT файл или URL ссылку");
}

TEST_F(DispatcherTest, RefusesArgumentsThatDoNotDecode) {
  struct Case {
    const char* name;
    json args;
    const char* error;
  };
  // Arguments are counted from 1, and an error inside a list names the argument, not the element:
  // the 7 in {"a.bat", 7} is reported for argument 2. The empty object for ValidateAWGConfig
  // decodes, because missing members are allowed, so the error falls on its second argument.
  const std::vector<Case> cases = {
      {"App.GetRouterWebURL",
       {"http://router"},
       "App.GetRouterWebURL expects 2 arguments, but the call passed 1"},
      {"App.DeleteRoutes", json::array(), "App.DeleteRoutes expects 1 argument, but the call passed 0"},
      {"App.ShowWgInterfaces", {1}, "App.ShowWgInterfaces expects 0 arguments, but the call passed 1"},
      {"App.GetRouterWebURL",
       {"http://router", 5},
       "App.GetRouterWebURL: argument 2 does not decode: type must be string, but is number"},
      {"App.TestRouterConnection",
       {{{"url", 5}}},
       "App.TestRouterConnection: argument 1 does not decode: type must be string, but is number"},
      {"App.ValidateAWGConfig",
       {json::object(), "office.conf"},
       "App.ValidateAWGConfig: argument 2 does not decode: type must be object, but is string"},
      {"App.AddRoutes",
       {"Wireguard0", {"a.bat", 7}, json::array()},
       "App.AddRoutes: argument 2 does not decode: type must be string, but is number"},
      {"App.ValidateRouteConfig",
       {{{"batUrls", "http://one"}}},
       "App.ValidateRouteConfig: argument 1 does not decode: type must be array, but is string"},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.name, c.args).error, c.error) << c.error;
  EXPECT_TRUE(ctx_.dialogs.empty());
}

TEST_F(DispatcherTest, OpensOnlyWebAddresses) {
  // The scheme is compared without regard to case, and the address is passed on exactly as it was
  // given.
  for (const char* url : {"http://router/", "HTTPS://example.org/page"}) {
    const CallOutcome opened = Run("runtime.BrowserOpenURL", {url});
    EXPECT_FALSE(opened.error) << url;
  }
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "mireloui://app/", "httpx://x", ""}) {
    const CallOutcome refused = Run("runtime.BrowserOpenURL", {url});
    EXPECT_EQ(refused.error,
              std::string("refusing to open \"") + url + "\": only http and https addresses are opened");
  }
  // The exact list shows that the refused addresses never reached the run context.
  EXPECT_THAT(ctx_.openedUrls, ::testing::ElementsAre("http://router/", "HTTPS://example.org/page"));
}

TEST_F(DispatcherTest, QuitAsksTheRunContext) {
  EXPECT_FALSE(Run("runtime.Quit", json::array()).error);
  EXPECT_EQ(ctx_.quits, 1);
}

// The window runs these on its main thread: a method there that waits for the router, a file or a
// dialog would freeze the window, or never end when it waits for the main thread itself.
TEST_F(DispatcherTest, OnlyMethodsThatLookAtTheirArgumentsAnswerAtOnce) {
  for (const char* name : {"App.ValidateRouterConfig", "App.GetRouterWebURL", "App.ValidateRouteConfig"}) {
    EXPECT_TRUE(dispatcher_.AnswersAtOnce(name)) << name;
  }
  // An unknown name gets false as well.
  for (const char* name :
       {"App.TestRouterConnection", "App.ValidateAWGConfig", "App.ShowWgInterfaces", "App.OpenFileDialog",
        "App.DescribeAWGFile", "App.StopRouteJob", "runtime.BrowserOpenURL", "runtime.Quit", "App.Unknown"}) {
    EXPECT_FALSE(dispatcher_.AnswersAtOnce(name)) << name;
  }
}

TEST(MethodTable, AHandlerAddedOverAnInstantMethodMayWait) {
  struct Pure {
    int Twice(int value) { return 2 * value; }
  } pure;
  shell::MethodTable bound;
  bound.BindInstant("Test.Twice", pure, &Pure::Twice);
  shell::MethodTable merged;
  // Merging carries over the instant mark together with the handler.
  merged.Merge(bound);
  EXPECT_TRUE(merged.IsInstant("Test.Twice"));
  // Replacing the handler has to clear the mark. Otherwise a new handler that waits would still
  // count as one that may run on the window's main thread.
  merged.Add("Test.Twice", [](const json&) { return CallOutcome::Success(nullptr); });
  EXPECT_FALSE(merged.IsInstant("Test.Twice"));
}

TEST(Dispatcher, TurnsAnEscapedExceptionIntoAnError) {
  shell::MethodTable methods;
  // Run catches the exception and puts the method's name before its text, so the caller gets an
  // ordinary error outcome.
  methods.Add("Test.Throw", [](const json&) -> CallOutcome { throw std::runtime_error("out of order"); });
  FakeRunContext ctx;
  const shell::Dispatcher dispatcher(methods, ctx);
  EXPECT_EQ(dispatcher.Run({"Test.Throw", json::array()}).error, "Test.Throw failed: out of order");
}

TEST(Dispatcher, RunsCallsConcurrently) {
  constexpr int kCalls = 8;
  std::latch allInside(kCalls);
  shell::MethodTable methods;
  // Every call waits inside the method until all have arrived: calls run one after another would
  // never get past the first.
  methods.Add("Test.Meet", [&allInside](const json& args) {
    allInside.arrive_and_wait();
    // Returns the call's own argument, so that each outcome can be matched to its call afterwards.
    return CallOutcome::Success(args[0]);
  });
  FakeRunContext ctx;
  const shell::Dispatcher dispatcher(methods, ctx);
  // Sized before the tasks start, so each task writes only its own element and the vector never
  // moves; no lock is needed.
  std::vector<CallOutcome> outcomes(kCalls);
  {
    // The block ends the runner before the outcomes are read. This relies on its destructor
    // waiting for the tasks, which use local variables by reference.
    shell::TaskRunner runner;
    for (int i = 0; i < kCalls; ++i) {
      // The index is captured by value because the loop changes it while tasks are running.
      runner.Run([&, i] { outcomes[i] = dispatcher.Run({"Test.Meet", {i}}); });
    }
  }
  for (int i = 0; i < kCalls; ++i) EXPECT_EQ(outcomes[i].result, i);
}

TEST(Records, EncodeWithTheirExactKeys) {
  // ordered_json keeps the members in the order they are written. Plain json would sort them and
  // put "message" before "routesDeleted".
  EXPECT_EQ(nlohmann::ordered_json(DeleteRoutesResult{3, "готово"}).dump(),
            R"({"routesDeleted":3,"message":"готово"})");
  EXPECT_EQ(nlohmann::ordered_json(std::vector<WgInterface>{{"Wireguard0", "VPN", "Wireguard"}}).dump(),
            R"([{"Id":"Wireguard0","Description":"VPN","Type":"Wireguard"}])");
  // An empty list must be sent as [] and not as null, so the page still gets an array.
  EXPECT_EQ(nlohmann::ordered_json(std::vector<WgInterface>{}).dump(), "[]");
  // The byte \xff cannot occur in UTF-8, and the JSON library's dump throws on it by default.
  // ToJsonText writes the replacement character U+FFFD, the bytes EF BF BD, in its place.
  EXPECT_EQ(shell::ToJsonText("bad \xff byte"), "\"bad \xEF\xBF\xBD byte\"");
}

}  // namespace
}  // namespace mireloui::testing
