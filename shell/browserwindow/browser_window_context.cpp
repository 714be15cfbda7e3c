/*
 * Forwards two run-context calls to the desktop: a file dialog goes to the callback given at
 * construction, or is refused with an error when that callback is empty.
 */
#include "shell/browserwindow/browser_window_context.h"

#include "shell/browserwindow/browser_place.h"

namespace mireloui::shell::browserwindow {

mirelo::Result<std::string> BrowserWindowContext::OpenFileDialog(const FileDialogOptions& options) {
  if (openFileDialog_) return openFileDialog_(options);
  return {{}, mirelo::Error::New("no file dialog can be shown: the desktop has no graphical display")};
}

mirelo::Error BrowserWindowContext::BrowserOpenURL(const std::string& url) {
  return OpenInDefaultBrowser(url);
}

}  // namespace mireloui::shell::browserwindow
