#pragma once

#include <optional>
#include <string>

#include "mirelo/errors/error.h"

namespace mireloui::shell::browserwindow {

// Where the program window's browser comes from and where it keeps its things. One implementation
// per operating system (browser_place_posix.cpp, ...).

// The environment variable that names another browser program (a test's stand-in, say).
inline constexpr const char* kBrowserVariable = "MIRELOUI_BROWSER";

// The browser program to start for an application window: the one the variable names, else the
// system's (Chromium on Linux; Edge, then Chrome on Windows). Refused by name when it is not there or
// cannot be run. Nothing where the system has none that the program can use as its window (Windows):
// the page then opens in the default browser.
[[nodiscard]] mirelo::Result<std::optional<std::string>> FindBrowser();

// The program window's own folder, made for the user alone when missing: it holds the browser
// profile and the lock and the socket (or pipe) by which a second start finds the running program.
[[nodiscard]] mirelo::Result<std::string> WindowFolder();

// The browsers the system's search looks for, as their users know them, for the messages that say
// what to install: "Microsoft Edge or Google Chrome" on Windows.
[[nodiscard]] std::string BrowsersToInstall();

// Opens a web address (the caller has checked its scheme) in the user's default browser, waiting
// a bounded time for the opener to hand it over. The error says why, and leaves the address for the
// caller to name (the window's own carries a one-time ticket).
[[nodiscard]] mirelo::Error OpenInDefaultBrowser(const std::string& url);

}  // namespace mireloui::shell::browserwindow
