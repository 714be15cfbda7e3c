#pragma once

#include <string>
#include <vector>

#include "mirelo/errors/error.h"

namespace mireloui::shell {

// One entry of a file dialog's type list: what the user reads and the pattern it stands for.
struct FileFilter {
  std::string displayName;
  std::string pattern;
};

struct FileDialogOptions {
  std::string title;
  std::vector<FileFilter> filters;
};

// What the running shell offers the bound object and the page: the services that need the window
// (or, in the web mode, stand in for it). Every member may be called from any thread.
class RunContext {
 public:
  virtual ~RunContext() = default;

  // Asks the user for one existing file. The full path, or an empty text when the user cancels.
  virtual mirelo::Result<std::string> OpenFileDialog(const FileDialogOptions& options) = 0;
  // Opens a web address in the user's default browser. The caller has checked the scheme.
  virtual mirelo::Error BrowserOpenURL(const std::string& url) = 0;
  // Ends the run: the window closes (or the web mode stops) once the current call has answered.
  virtual void Quit() = 0;
  // Hands one progress event (a JSON object, docs/bridge.md) to the page, without waiting for it. A
  // shell whose page cannot listen drops it.
  virtual void PostEvent(const std::string& /*eventJson*/) {}
};

}  // namespace mireloui::shell
