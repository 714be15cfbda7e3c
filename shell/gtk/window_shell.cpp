#include "shell/window_shell.h"

#include <gtk/gtk.h>

#include <csignal>

#include "shell/embedded_page.h"
#include "shell/gtk/main_window.h"

namespace mireloui::shell {

mirelo::Error RunWindow(const WindowOptions& options) {
  if (!gtk_init_check(nullptr, nullptr)) {
    return mirelo::Error::New(
        "cannot open the window: no graphical display is available. To use the program without a desktop, "
        "run mireloui-devserver and open the address it prints in a web browser");
  }
  if (FindPageFile("index.html") == nullptr)
    return mirelo::Error::New("the program was built without its page");
  // A peer that goes away mid-reply must not end the process: writes then fail with EPIPE instead.
  std::signal(SIGPIPE, SIG_IGN);
  gtk::MainWindow window(options);
  if (options.onStartup) options.onStartup(window.Context());
  window.Run();
  // Before the window goes, which waits for the calls still running.
  if (options.onClose) options.onClose();
  return {};
}

}  // namespace mireloui::shell
