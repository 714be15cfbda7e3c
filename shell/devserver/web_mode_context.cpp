/*
 * Serves the page's window operations by passing each on to a helper held by reference, or to
 * stderr.
 */
#include "shell/devserver/web_mode_context.h"

#include <fmt/format.h>

#include <cstdio>

namespace mireloui::shell::devserver {

mirelo::Result<std::string> WebModeContext::OpenFileDialog(const FileDialogOptions&) {
  return answers_.Next();
}

mirelo::Error WebModeContext::BrowserOpenURL(const std::string& url) {
  fmt::print(stderr, "mireloui-devserver: open-url {}\n", url);
  std::fflush(stderr);
  return {};
}

void WebModeContext::Quit() {
  // Only wakes the waiting side, so this returns before the server has stopped.
  stop_.Request();
}

}  // namespace mireloui::shell::devserver
