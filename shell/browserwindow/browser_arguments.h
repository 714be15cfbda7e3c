#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The command line that makes a Chromium-family browser show `address` as an application window of
// the size, with the profile of its own and without first-run pages, restore offers or background
// traffic of its own. A second start with the same profile hands the address to the running browser.
std::vector<std::string> BrowserArguments(const std::string& profileFolder, const std::string& address,
                                          WindowSize size);

// Makes the profile's last run count as a clean exit, so a browser that was killed does not offer to
// restore its pages at the next start. A profile that was never used is left as it is.
[[nodiscard]] mirelo::Error MarkLastExitClean(const std::string& profileFolder);

}  // namespace mireloui::shell::browserwindow
