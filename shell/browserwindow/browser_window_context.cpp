#include "shell/browserwindow/browser_window_context.h"

#include "shell/browserwindow/browser_place.h"

namespace mireloui::shell::browserwindow {

mirelo::Result<std::string> BrowserWindowContext::OpenFileDialog(const FileDialogOptions&) {
  return {{},
          mirelo::Error::New("the browser window cannot show a file dialog on this system; start mireloui "
                             "without --browser-window to choose files")};
}

mirelo::Error BrowserWindowContext::BrowserOpenURL(const std::string& url) {
  return OpenInDefaultBrowser(url);
}

}  // namespace mireloui::shell::browserwindow
