/*
 * Finds the window's browser, makes the window's folder and opens addresses on a POSIX system.
 * Each fallible function hands its failure back in the result, and errors from the platform and
 * process helpers pass through unchanged. The functions share constants but no mutable state, so
 * none depends on another having run first.
 */
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "mirelo/platform/files.h"
#include "mirelo/platform/home.h"
#include "shell/browserwindow/browser_place.h"
#include "shell/browserwindow/child_process.h"

namespace mireloui::shell::browserwindow {

namespace {

constexpr const char* kSystemChromium = "/usr/bin/chromium";
// The desktop's own way to open an address in the user's choice of browser.
constexpr const char* kOpener = "/usr/bin/xdg-open";
constexpr std::chrono::seconds kOpenerBound{10};

}  // namespace

mirelo::Result<std::optional<std::string>> FindBrowser() {
  const char* named = std::getenv(kBrowserVariable);
  // A variable set to an empty text counts as unset.
  const std::string browser = named != nullptr && named[0] != '\0' ? named : kSystemChromium;
  // The value is taken as a path, with no search of PATH: a bare "chromium" would mean a file in
  // the working directory.
  if (::access(browser.c_str(), X_OK) != 0) {
    return {std::nullopt,
            mirelo::Error::Format("cannot run the browser for the window, {}: install {} or name another "
                                  "browser in {}",
                                  browser, BrowsersToInstall(), kBrowserVariable)};
  }
  return {browser, {}};
}

std::string BrowsersToInstall() {
  return "Chromium (the chromium package)";
}

mirelo::Result<std::string> WindowFolder() {
  mirelo::Result<std::string> cache = mirelo::platform::LocalDataDirectory();
  if (cache.error) return cache;
  const std::string folder = cache.value + "/mireloui";
  // An error tests true when it holds a failure, so the path is returned only after the folder
  // call succeeded.
  if (mirelo::Error failure = mirelo::platform::MakePrivateFolder(folder)) return {{}, failure};
  return {folder, {}};
}

mirelo::Error OpenInDefaultBrowser(const std::string& url) {
  mirelo::Result<std::unique_ptr<ChildProcess>> opener = ChildProcess::Start(kOpener, {url});
  if (opener.error) return opener.error;
  // Waits for the opener to end, at most ten seconds, so a hanging one cannot block the caller for
  // good.
  if (!opener.value->WaitForEndWithin(kOpenerBound)) {
    opener.value->End(std::chrono::seconds(1));
    return mirelo::Error::Format("{} did not hand the address over to a browser", kOpener);
  }
  return {};
}

}  // namespace mireloui::shell::browserwindow
