/*
 * Covers two things a browser window depends on: MarkLastExitClean rewriting a crashed profile as
 * a cleanly ended one, and SessionGate admitting a request by its session cookie alone. The
 * profile tests each write a preferences file into a temporary directory and read it back
 * afterwards. The gate test needs no server: it goes from a ticket to the Set-Cookie text to the
 * bare cookie, then tries header variants.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mirelo/platform/files.h"
#include "shell/browserwindow/browser_arguments.h"
#include "shell/devserver/session_gate.h"
#include "tests/support/temp_directory.h"

namespace mireloui::shell::browserwindow {
namespace {

using nlohmann::json;

TEST(BrowserProfile, AKilledBrowsersLastExitIsMarkedCleanKeepingTheRestOfItsPreferences) {
  const mirelo::testing::TempDirectory profile;
  const std::string preferences =
      profile.WriteFile("Default/Preferences",
                        R"({"profile":{"exit_type":"Crashed","exited_cleanly":false,"name":"x"},"zoom":2})");
  // The returned error converts to true on failure, so false means the file was rewritten.
  ASSERT_FALSE(MarkLastExitClean(profile.Path()));
  const json marked = json::parse(mirelo::platform::ReadWholeFile(preferences).value);
  // Parsed values are compared, so key order and spacing in the rewritten file don't matter.
  EXPECT_EQ(marked,
            json::parse(R"({"profile":{"exit_type":"Normal","exited_cleanly":true,"name":"x"},"zoom":2})"));
}

TEST(BrowserProfile, AProfileNeverUsedStaysEmptyAndDamagedPreferencesStayAsTheyAre) {
  const mirelo::testing::TempDirectory profile;
  ASSERT_FALSE(MarkLastExitClean(profile.Path()));
  EXPECT_FALSE(std::filesystem::exists(profile.Path() + "/Default"));
  // Cut-off text, valid JSON that is no object, and a "profile" that is text.
  for (const std::string damaged : {"{\"profile\":", "[1]", R"({"profile":"text"})"}) {
    const std::string preferences = profile.WriteFile("Default/Preferences", damaged);
    EXPECT_TRUE(MarkLastExitClean(profile.Path())) << damaged;
    EXPECT_EQ(mirelo::platform::ReadWholeFile(preferences).value, damaged);
  }
}

TEST(SessionGate, AdmitsOnlyTheSessionCookieItself) {
  const auto gate = shell::devserver::SessionGate::Make().value;
  const std::string ticket = gate->NewTicket().value;
  const std::string setCookie = gate->Redeem(ticket).value_or("");
  // A browser sends back only the name=value part, so the attributes from the first semicolon on
  // are dropped.
  const std::string cookie = setCookie.substr(0, setCookie.find(';'));
  const std::string session = cookie.substr(cookie.find('=') + 1);
  const std::vector<std::pair<std::string, bool>> headers = {
      {cookie, true},
      {"a=1; " + cookie + "; b=2", true},
      {"a=1;" + cookie, true},
      {"", false},
      {"mireloui_session=", false},
      {"mireloui_session=" + session + "0", false},
      {"xmireloui_session=" + session, false},
      {"other=" + session, false},
      {"mireloui_session=" + std::string(session.size(), '0'), false},
  };
  for (const auto& [header, admitted] : headers) EXPECT_EQ(gate->Admits(header), admitted) << header;
}

}  // namespace
}  // namespace mireloui::shell::browserwindow
