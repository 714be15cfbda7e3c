/*
 * Hands file dialog requests to the callback given at construction and URLs to the default
 * browser, returning failures as error values.
 */
#include "shell/browserwindow/browser_window_context.h"

#include <fmt/format.h>

#include "shell/browserwindow/browser_place.h"

namespace mireloui::shell::browserwindow {

mirelo::Result<std::string> BrowserWindowContext::OpenFileDialog(const FileDialogOptions& options) {
  // Calling an empty std::function would throw, so a missing dialog is tested for first and
  // becomes an error result.
  if (openFileDialog_) return openFileDialog_(options);
  return {{}, mirelo::Error::New("no file dialog can be shown: the desktop has no graphical display")};
}

mirelo::Error BrowserWindowContext::BrowserOpenURL(const std::string& url) {
  if (mirelo::Error failure = OpenInDefaultBrowser(url)) {
    return mirelo::Error::Wrap(fmt::format("cannot open {} in the default browser", url), failure);
  }
  return {};
}

}  // namespace mireloui::shell::browserwindow
