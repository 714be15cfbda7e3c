/*
 * Shows native open-file dialogs without blocking and delivers each outcome to its callback
 * through one map keyed by dialog. Open records the dialog with its callback and then shows it; a
 * response signal or CancelAll leads to Finish, which removes the entry and calls back. After
 * CancelAll, Open shows nothing and answers at once with an error.
 */
#include "shell/gtk/file_dialogs.h"

#include <cctype>
#include <utility>

namespace mireloui::shell::gtk {

namespace {

// The filters are written as on the desktop the program came from: "*.*" means every file, and
// patterns ignore letter case. GTK patterns are literal globs, so say the same in its terms.
std::string GlobFor(const std::string& pattern) {
  // As a literal glob "*.*" needs a dot, so a file named README would be hidden.
  if (pattern == "*.*") return "*";
  std::string glob;
  for (const char c : pattern) {
    const auto letter = static_cast<unsigned char>(c);
    // Each letter becomes a two-case set, so "*.txt" turns into "*.[tT][xX][tT]"; digits, dots and
    // stars pass through.
    if (std::isalpha(letter)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(letter));
      glob += static_cast<char>(std::toupper(letter));
      glob += ']';
    } else {
      glob += c;
    }
  }
  return glob;
}

GtkFileChooserNative* NewOpenFileDialog(GtkWindow* parent, const FileDialogOptions& options) {
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(options.title.c_str(), parent,
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  for (const FileFilter& entry : options.filters) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, entry.displayName.c_str());
    gtk_file_filter_add_pattern(filter, GlobFor(entry.pattern).c_str());
    // The chooser takes over the filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);
  }
  return dialog;
}

std::string ChosenPath(GtkNativeDialog* dialog) {
  const OwnedText path(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
  // GTK returns null when the choice has no local path; that reads as an empty text, the same as a
  // cancel.
  return path ? path.get() : "";
}

}  // namespace

void FileDialogs::Open(const FileDialogOptions& options, Answer answer) {
  if (closed_) {
    answer({{}, mirelo::Error::New("the window is closing; no file dialog can be shown")});
    return;
  }
  GtkNativeDialog* dialog = GTK_NATIVE_DIALOG(NewOpenFileDialog(parent_, options));
  // The entry must exist before the dialog can respond, because Finish ignores a dialog it cannot
  // find in the map.
  open_.emplace(dialog, OpenDialog{OwnedObject<GtkNativeDialog>(dialog), std::move(answer)});
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), this);
  gtk_native_dialog_show(dialog);
}

void FileDialogs::CancelAll() {
  // Set before the loop, so an answer that calls Open again is refused instead of adding an entry
  // to the map being emptied.
  closed_ = true;
  while (!open_.empty()) {
    GtkNativeDialog* dialog = open_.begin()->first;
    gtk_native_dialog_hide(dialog);
    Finish(dialog, {});
  }
}

void FileDialogs::OnResponse(GtkNativeDialog* dialog, gint response, gpointer self) {
  std::string path = response == GTK_RESPONSE_ACCEPT ? ChosenPath(dialog) : "";
  static_cast<FileDialogs*>(self)->Finish(dialog, {std::move(path), {}});
}

void FileDialogs::Finish(GtkNativeDialog* dialog, mirelo::Result<std::string> result) {
  const auto entry = open_.find(dialog);
  if (entry == open_.end()) return;
  // The entry leaves the map before the answer runs, so the callback may call back into this
  // object. The local keeps the dialog alive through the disconnect and the answer.
  OpenDialog finished = std::move(entry->second);
  open_.erase(entry);
  g_signal_handlers_disconnect_by_data(dialog, this);
  finished.answer(std::move(result));
}

}  // namespace mireloui::shell::gtk
