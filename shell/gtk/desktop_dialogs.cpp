#include <gtk/gtk.h>

#include <future>
#include <thread>

#include "shell/gtk/file_dialogs.h"
#include "shell/gtk/main_thread.h"
#include "shell/window_shell.h"

namespace mireloui::shell {

int RunWithDesktopDialogs(const std::function<int(const DesktopDialogs&)>& run) {
  if (!gtk_init_check(nullptr, nullptr)) return run({});
  gtk::FileDialogs dialogs(nullptr);  // touched on this thread only, through RunOnMainThread
  DesktopDialogs desktop;
  desktop.openFile = [&dialogs](const FileDialogOptions& options) {
    std::promise<mirelo::Result<std::string>> chosen;
    std::future<mirelo::Result<std::string>> answer = chosen.get_future();
    gtk::RunOnMainThread([&dialogs, &options, &chosen] {
      dialogs.Open(options,
                   [&chosen](mirelo::Result<std::string> result) { chosen.set_value(std::move(result)); });
    });
    // The dialog always answers: by the user, or as cancelled once closeAll has run.
    return answer.get();
  };
  desktop.closeAll = [&dialogs] { gtk::RunOnMainThread([&dialogs] { dialogs.CancelAll(); }); };
  int status = 0;
  std::thread running([&run, &desktop, &status] {
    status = run(desktop);
    gtk::RunOnMainThread([] { gtk_main_quit(); });
  });
  gtk_main();
  running.join();
  return status;
}

}  // namespace mireloui::shell
