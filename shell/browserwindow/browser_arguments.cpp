/*
 * Builds the browser's command line and rewrites the profile's preferences so that the last exit
 * reads as normal. The rewrite belongs before the start, while no browser is using the profile,
 * because a running one writes its own state back to that file.
 */
#include "shell/browserwindow/browser_arguments.h"

#include <fmt/format.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "mirelo/platform/files.h"
#include "mirelo/platform/path_text.h"

namespace mireloui::shell::browserwindow {

std::vector<std::string> BrowserArguments(const std::string& profileFolder, const std::string& address,
                                          WindowSize size) {
  return {
      "--app=" + address,
      "--user-data-dir=" + profileFolder,
      fmt::format("--window-size={},{}", size.width, size.height),
      "--no-first-run",
      "--no-default-browser-check",
      "--hide-crash-restore-bubble",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
  };
}

mirelo::Error MarkLastExitClean(const std::string& profileFolder) {
  const std::string preferences = profileFolder + "/Default/Preferences";
  if (!std::filesystem::exists(mirelo::platform::PathFromUtf8(preferences))) return {};
  const mirelo::Result<std::string> text =
      mirelo::platform::ReadWholeFile(preferences, {.followLinks = false});
  if (text.error) return text.error;
  // With exceptions off, bad JSON gives a discarded value, which holds no "profile" and is no
  // object, so the test below refuses it.
  nlohmann::json settings = nlohmann::json::parse(text.value, nullptr, false);
  const bool profileUsable = !settings.contains("profile") || settings["profile"].is_object();
  if (!settings.is_object() || !profileUsable)
    return mirelo::Error::Format("{}: not a JSON object", preferences);
  // Creates "profile" when it is missing; a number or text there was refused above, as indexing it
  // by name would throw.
  settings["profile"]["exit_type"] = "Normal";
  settings["profile"]["exited_cleanly"] = true;
  return mirelo::platform::ReplacePrivateFile(preferences, settings.dump());
}

}  // namespace mireloui::shell::browserwindow
