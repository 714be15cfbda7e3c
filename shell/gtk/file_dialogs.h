#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>

#include "mirelo/errors/error.h"
#include "shell/gtk/owned.h"
#include "shell/run_context.h"

namespace mireloui::shell::gtk {

// The native open-file dialogs over the window. Main thread only. Each dialog answers exactly once:
// with the chosen file's full path, with an empty text when the user cancels, or, when the window
// is closing, with an empty text too.
class FileDialogs {
 public:
  using Answer = std::function<void(mirelo::Result<std::string>)>;

  explicit FileDialogs(GtkWindow* parent) : parent_(parent) {}
  ~FileDialogs() { CancelAll(); }
  FileDialogs(const FileDialogs&) = delete;
  FileDialogs& operator=(const FileDialogs&) = delete;

  // Shows the dialog and returns at once; the answer comes when the user is done.
  void Open(const FileDialogOptions& options, Answer answer);
  // Closes every open dialog as cancelled, and answers any later request with an error.
  void CancelAll();

 private:
  static void OnResponse(GtkNativeDialog* dialog, gint response, gpointer self);
  void Finish(GtkNativeDialog* dialog, mirelo::Result<std::string> result);

  // A dialog on screen: the program's reference to it and the answer it owes.
  struct OpenDialog {
    OwnedObject<GtkNativeDialog> dialog;
    Answer answer;
  };

  GtkWindow* parent_;
  bool closed_ = false;
  std::map<GtkNativeDialog*, OpenDialog> open_;
};

}  // namespace mireloui::shell::gtk
