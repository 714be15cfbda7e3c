#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "mirelo/platform/files.h"
#include "shell/browserwindow/browser_arguments.h"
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

}  // namespace
}  // namespace mireloui::shell::browserwindow
